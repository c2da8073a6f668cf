// The game's meshes: the fallback cube, the level pieces, the props and the eleven mannequin poses.
#include <cstdio>
#include <functional>

#include "Assets.h"
#include "Obj.h"

namespace assetgen {

namespace {

void save(const std::string& root, const std::string& name, const MeshBuilder& mesh, const std::string& what) {
    std::string text = mesh.objText(what);
    writeFileAtomically(root + "/meshes/" + name, std::vector<uint8_t>(text.begin(), text.end()));
    auto b = mesh.bounds();
    if (listing()) std::printf("  meshes/%-28s %5zu triangles, x %.3f..%.3f y %.3f..%.3f z %.3f..%.3f\n", name.c_str(),
                mesh.triangleCount(), double(b[0].x), double(b[1].x), double(b[0].y), double(b[1].y), double(b[0].z),
                double(b[1].z));
}

// ---- Level pieces ---------------------------------------------------------------------------

// A square quad in the xz plane at height y, `size` units wide, facing up (or down), with
// `repeats` texture repeats across it.
MeshBuilder flatSquare(float size, float y, bool facingDown, float repeats) {
    MeshBuilder m;
    Frame f = translation({0, y, 0});
    if (facingDown) f = f * rotationX(180.f);
    float h = size * 0.5f, cell = size / repeats;
    // The rectangle (lo, hi) of the plane is one texture repeat; the corner at (-h, +h) is (0, 0).
    m.flatPolygon(f, {{-h, -h}, {-h, h}, {h, h}, {h, -h}}, {-h, h - cell}, {-h + cell, h});
    return m;
}

// A wall from y = 0 to `height`, `width` along x, `thickness` along z, centred on x = z = 0.
// The wallpaper's picture covers 1 unit of width and the whole 3 unit height of a wall.
constexpr float kWallTextureHeight = 3.f;
MeshBuilder wall(float width, float height, float thickness) {
    MeshBuilder m;
    m.boxAnchored(translation({0, height * 0.5f, 0}), {width * 0.5f, height * 0.5f, thickness * 0.5f},
                  {1.f, 1.f / kWallTextureHeight});
    return m;
}

// A wall with a door opening (`doorWidth` x `doorHeight`) in its middle: two side pieces and a lintel.
MeshBuilder doorWall(float width, float height, float thickness, float doorWidth, float doorHeight) {
    MeshBuilder m;
    float side = (width - doorWidth) * 0.5f;
    Vec2 perUnit{1.f, 1.f / kWallTextureHeight};
    Vec3 half{side * 0.5f, height * 0.5f, thickness * 0.5f};
    m.boxAnchored(translation({-(doorWidth + side) * 0.5f, height * 0.5f, 0}), half, perUnit);
    m.boxAnchored(translation({(doorWidth + side) * 0.5f, height * 0.5f, 0}), half, perUnit);
    float lintel = height - doorHeight;
    m.boxAnchored(translation({0, doorHeight + lintel * 0.5f, 0}), {doorWidth * 0.5f, lintel * 0.5f, thickness * 0.5f}, perUnit);
    return m;
}

void levelPieces(const std::string& root) {
    save(root, "Level/FloorTile.obj", flatSquare(1.f, 0.f, false, 1.f), "Floor tile: 1 x 1 quad at y = 0 facing +y");
    save(root, "Level/Floor4.obj", flatSquare(4.f, 0.f, false, 4.f), "Floor: 4 x 4 quad at y = 0 facing +y");
    save(root, "Level/CeilingTile.obj", flatSquare(1.f, 0.f, true, 1.f), "Ceiling tile: 1 x 1 quad at y = 0 facing -y");
    save(root, "Level/Ceiling4.obj", flatSquare(4.f, 0.f, true, 4.f), "Ceiling: 4 x 4 quad at y = 0 facing -y");
    {
        MeshBuilder m;  // the unit panel maps the whole picture once, whatever the scene scales it to
        m.box(translation({0, 0.5f, 0}), {0.5f, 0.5f, 0.05f}, {1.f, 1.f});
        save(root, "Level/WallPanel.obj", m, "Wall panel: 1 wide, 1 high (y 0..1), 0.1 thick");
    }
    save(root, "Level/Wall4x3.obj", wall(4.f, 3.f, 0.2f), "Wall: 4 wide, 3 high, 0.2 thick");
    save(root, "Level/Wall2x3.obj", wall(2.f, 3.f, 0.2f), "Wall: 2 wide, 3 high, 0.2 thick");
    save(root, "Level/Wall1x3.obj", wall(1.f, 3.f, 0.2f), "Wall: 1 wide, 3 high, 0.2 thick");
    save(root, "Level/DoorWall4x3.obj", doorWall(4.f, 3.f, 0.2f, 1.2f, 2.2f),
         "Wall 4 wide, 3 high, 0.2 thick, with a 1.2 x 2.2 door opening in its middle");
    {
        MeshBuilder m;  // jambs and head around a 1.2 x 2.2 opening, 0.3 deep
        const float jamb = 0.1f, depth = 0.3f, w = 1.2f, h = 2.2f;
        Vec2 perUnit{1.f, 1.f};
        m.boxAnchored(translation({-(w + jamb) * 0.5f, h * 0.5f, 0}), {jamb * 0.5f, h * 0.5f, depth * 0.5f}, perUnit);
        m.boxAnchored(translation({(w + jamb) * 0.5f, h * 0.5f, 0}), {jamb * 0.5f, h * 0.5f, depth * 0.5f}, perUnit);
        m.boxAnchored(translation({0, h + jamb * 0.5f, 0}), {w * 0.5f + jamb, jamb * 0.5f, depth * 0.5f}, perUnit);
        save(root, "Level/DoorFrame.obj", m, "Door frame around a 1.2 x 2.2 opening, 0.3 deep");
    }
    {
        MeshBuilder m;
        m.boxAnchored(translation({0, 1.5f, 0}), {0.2f, 1.5f, 0.2f}, {1.f, 1.f});
        save(root, "Level/Pillar.obj", m, "Pillar: 0.4 x 3 x 0.4, y 0..3");
    }
    {
        MeshBuilder m;
        m.boxUnitUv(translation({0, 0.5f, 0}), {0.5f, 0.5f, 0.5f});
        save(root, "Props/Crate.obj", m, "Crate: 1 x 1 x 1, y 0..1, the whole crate picture on every face");
    }
    {
        // Arrow pointing +z, lying 0.01 above y = 0 and facing up (a floor mark); 0.6 long, 0.4 wide.
        MeshBuilder m;
        Frame f = translation({0, 0.01f, 0});
        Vec2 lo{-0.2f, -0.3f}, hi{0.2f, 0.3f};
        m.flatPolygon(f, {{-0.07f, -0.3f}, {-0.07f, 0.05f}, {0.07f, 0.05f}, {0.07f, -0.3f}}, lo, hi);
        m.flatPolygon(f, {{-0.2f, 0.05f}, {0.f, 0.3f}, {0.2f, 0.05f}}, lo, hi);
        save(root, "Props/Arrow.obj", m, "Fluorescent arrow mark: flat, 0.01 above y = 0, facing +y, pointing +z");
    }
    {
        // A stripe mark 1 long along z, 0.08 wide, for lines along a corridor floor.
        MeshBuilder m;
        m.flatPolygon(translation({0, 0.01f, 0}), {{-0.04f, -0.5f}, {-0.04f, 0.5f}, {0.04f, 0.5f}, {0.04f, -0.5f}},
                      {-0.04f, -0.5f}, {0.04f, 0.5f});
        save(root, "Props/Stripe.obj", m, "Fluorescent stripe mark: 0.08 x 1 along z, 0.01 above y = 0, facing +y");
    }
    {
        MeshBuilder m;  // a square decal for stains, 0.01 above y = 0, facing up
        m.flatPolygon(translation({0, 0.01f, 0}), {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}},
                      {-0.5f, -0.5f}, {0.5f, 0.5f});
        save(root, "Props/Decal.obj", m, "Decal: 1 x 1 quad 0.01 above y = 0 facing +y");
    }
    {
        MeshBuilder m;
        m.boxUnitUv(Frame{}, {0.3f, 0.125f, 0.03f});
        save(root, "Props/ExitSign.obj", m, "Exit sign: 0.6 x 0.25 x 0.06 centred; the sign reads on +z and -z");
    }
    {
        // Hand torch pointing +z: a grip and a wider head; the origin is the middle of the grip.
        MeshBuilder m;
        m.capsule(translation({0, 0, -0.08f}) * rotationX(90.f), 0.16f, 0.028f, 12, 3);
        m.capsule(translation({0, 0, 0.1f}) * rotationX(90.f), 0.03f, 0.042f, 14, 3);
        save(root, "Props/Flashlight.obj", m, "Flashlight: about 0.3 long along z, pointing +z");
    }
    {
        // Ceiling lamp: a housing hanging from y = 0 with a tube under it, 1.2 long along x.
        MeshBuilder m;
        m.boxAnchored(translation({0, -0.04f, 0}), {0.6f, 0.04f, 0.12f}, {1.f, 1.f});
        m.capsule(translation({-0.55f, -0.1f, 0}) * rotationZ(-90.f), 1.1f, 0.03f, 10, 2);
        save(root, "Props/Lamp.obj", m, "Ceiling lamp: housing y -0.08..0 with a tube below, 1.2 along x");
    }
}

// ---- Mannequin --------------------------------------------------------------------------------

// Joint angles in degrees. Arms and legs hang along -y at rest; positive values:
//   pitch: limb swings forward (+z); roll: limb swings outwards, away from the body;
//   bend: elbow / knee flexes (forearm forward, shin backward); yaw: twist about the limb.
struct Limb {
    float pitch = 0, roll = 0, yaw = 0, bend = 0;
};
struct Pose {
    const char* name;
    float hipsYaw = 0, hipsPitch = 0, hipsRoll = 0;       // whole body above the legs
    float spinePitch = 0, spineYaw = 0, spineRoll = 0;    // pitch > 0 bends forward
    float headPitch = 0, headYaw = 0, headRoll = 0;       // pitch > 0 looks down, roll > 0 tilts to its left
    Limb armLeft{0, 6, 0, 8}, armRight{0, 6, 0, 8};
    Limb legLeft{0, 2, 0, 0}, legRight{0, 2, 0, 0};
};

// The figure's left is +x (it faces +z with y up).
MeshBuilder mannequin(const Pose& p) {
    MeshBuilder m;
    const Frame flipDown = rotationX(180.f);  // capsules grow along +y; limbs point along -y

    Frame pelvis = translation({0, 0.97f, 0}) * rotationY(p.hipsYaw) * rotationX(p.hipsPitch) * rotationZ(p.hipsRoll);
    m.ellipsoid(pelvis, {0.17f, 0.115f, 0.115f}, 16, 8);

    Frame spine = pelvis * translation({0, 0.06f, 0}) * rotationY(p.spineYaw) * rotationX(p.spinePitch) * rotationZ(p.spineRoll);
    m.capsule(spine, 0.14f, 0.11f, 14, 3);                            // waist
    m.ellipsoid(spine * translation({0, 0.30f, 0}), {0.19f, 0.19f, 0.12f}, 18, 10);  // chest
    Frame neck = spine * translation({0, 0.47f, 0}) * rotationY(p.headYaw) * rotationX(p.headPitch) * rotationZ(-p.headRoll);
    m.capsule(neck * translation({0, -0.02f, 0}), 0.07f, 0.048f, 10, 2);
    m.ellipsoid(neck * translation({0, 0.16f, 0.01f}), {0.092f, 0.122f, 0.108f}, 16, 10);
    m.boxUnitUv(neck * translation({0, 0.15f, 0.112f}) * rotationX(-8.f), {0.011f, 0.022f, 0.014f});  // nose

    auto arm = [&](float side, const Limb& a) {  // side +1 left, -1 right
        Frame shoulder = spine * translation({side * 0.225f, 0.41f, 0}) * rotationZ(side * a.roll) * rotationX(-a.pitch) *
                         rotationY(side * a.yaw);
        m.capsule(shoulder * flipDown, 0.29f, 0.048f, 12, 3);
        Frame elbow = shoulder * translation({0, -0.29f, 0}) * rotationX(-a.bend);
        m.capsule(elbow * flipDown, 0.25f, 0.04f, 12, 3);
        m.boxUnitUv(elbow * translation({0, -0.36f, 0.005f}), {0.022f, 0.08f, 0.045f});  // hand, palm inwards
    };
    arm(+1.f, p.armLeft);
    arm(-1.f, p.armRight);

    auto leg = [&](float side, const Limb& l) {
        Frame hip = pelvis * translation({side * 0.095f, -0.05f, 0}) * rotationZ(side * l.roll) * rotationX(-l.pitch) *
                    rotationY(side * l.yaw);
        m.capsule(hip * flipDown, 0.42f, 0.075f, 12, 3);
        Frame knee = hip * translation({0, -0.42f, 0}) * rotationX(l.bend);
        m.capsule(knee * flipDown, 0.42f, 0.06f, 12, 3);
        // The foot stays level with the ground whatever the leg does; it turns with the body.
        Frame ankle = knee * translation({0, -0.42f, 0});
        Frame foot = translation(ankle.origin) * rotationY(p.hipsYaw + side * l.yaw);
        m.boxUnitUv(foot * translation({0, -0.045f, 0.05f}), {0.045f, 0.035f, 0.115f});
    };
    leg(+1.f, p.legLeft);
    leg(-1.f, p.legRight);

    // Stand on the ground (lowest point at y = 0), then centre the standing height on the origin:
    // the collider is centred on the object, so every pose spans y from -0.9 upwards.
    auto b = m.bounds();
    m.translate({0, -b[0].y - 0.9f, 0});
    return m;
}

std::vector<Pose> mannequinPoses() {
    std::vector<Pose> poses(11);
    {
        Pose& p = poses[0];  // 1: standing still, head tilted
        p.name = "standing, head tilted to one side";
        p.headRoll = 20, p.headPitch = 8;
        p.armLeft = {2, 3, 0, 12}, p.armRight = {-3, 3, 0, 6};
    }
    {
        Pose& p = poses[1];  // 2: both arms reaching forward
        p.name = "both arms reaching forward";
        p.spinePitch = 10, p.headPitch = 18, p.headRoll = -6;
        p.armLeft = {85, -8, 0, 5}, p.armRight = {80, -6, 0, 8};
        p.legLeft = {8, 2, 0, 6};
    }
    {
        Pose& p = poses[2];  // 3: one arm raised high, head bent far over
        p.name = "right arm raised high, head bent over";
        p.spineRoll = 8, p.headRoll = -38, p.headPitch = 5;
        p.armRight = {170, 8, 0, 10}, p.armLeft = {-5, 10, 0, 4};
    }
    {
        Pose& p = poses[3];  // 4: crouched, reaching low
        p.name = "crouched, reaching low";
        p.spinePitch = 35, p.headPitch = -30;
        p.armLeft = {55, 4, 0, 20}, p.armRight = {62, 2, 0, 15};
        p.legLeft = {60, 6, 0, 110}, p.legRight = {55, 4, 0, 100};
    }
    {
        Pose& p = poses[4];  // 5: mid-stride
        p.name = "mid-stride, leaning in";
        p.spinePitch = 14, p.headYaw = 12, p.headPitch = 6;
        p.armLeft = {-30, 6, 0, 25}, p.armRight = {42, 4, 0, 30};
        p.legLeft = {30, 2, 0, 12}, p.legRight = {-25, 2, 0, 38};
    }
    {
        Pose& p = poses[5];  // 6: arms up, looming, head thrown back
        p.name = "both arms raised, looming";
        p.spinePitch = -8, p.headPitch = -22;
        p.armLeft = {160, 20, 0, 15}, p.armRight = {155, 22, 0, 20};
    }
    {
        Pose& p = poses[6];  // 7: hands over the face
        p.name = "hands over the face";
        p.headPitch = 25, p.spinePitch = 8;
        p.armLeft = {28, -12, 0, 135}, p.armRight = {30, -12, 0, 130};
        p.legRight = {4, 4, 0, 8};
    }
    {
        Pose& p = poses[7];  // 8: bent over at the waist, one arm dangling, one reaching
        p.name = "bent double, one arm dangling, one reaching";
        p.spinePitch = 70, p.headPitch = -45;
        p.armLeft = {70, 4, 0, 0}, p.armRight = {160, 6, 0, 5};
        p.legLeft = {10, 2, 0, 15}, p.legRight = {12, 2, 0, 18};
    }
    {
        Pose& p = poses[8];  // 9: twisted, looking back over the shoulder
        p.name = "twisted, head turned too far";
        p.spineYaw = 40, p.headYaw = 75, p.headRoll = 10;
        p.armLeft = {0, 80, 0, 10}, p.armRight = {10, 6, 0, 20};
    }
    {
        Pose& p = poses[9];  // 10: deep squat, hands to the floor, head cocked
        p.name = "deep squat, hands spread on the floor";
        p.spinePitch = 55, p.headPitch = -50, p.headRoll = 25;
        p.armLeft = {50, 25, 0, 10}, p.armRight = {48, 28, 0, 12};
        p.legLeft = {95, 12, 0, 140}, p.legRight = {92, 14, 0, 138};
    }
    {
        Pose& p = poses[10];  // 11: lunging, arms out, head thrown back
        p.name = "lunging, arms out, head thrown back";
        p.spinePitch = 25, p.headPitch = -35, p.headRoll = -10;
        p.armLeft = {100, -5, 0, 0}, p.armRight = {105, -4, 0, 0};
        p.legLeft = {45, 2, 0, 60}, p.legRight = {-35, 2, 0, 5};
    }
    return poses;
}

}  // namespace

void makeMeshes(const std::string& root) {
    {
        MeshBuilder cube;
        cube.boxUnitUv(Frame{}, {0.5f, 0.5f, 0.5f});
        save(root, "error.obj", cube, "Fallback mesh: a 1 x 1 x 1 cube centred on the origin");
    }
    levelPieces(root);
    std::vector<Pose> poses = mannequinPoses();
    for (size_t i = 0; i < poses.size(); ++i) {
        std::string name = "Mannequin/Mannequin_" + std::to_string(i + 1) + ".obj";
        save(root, name, mannequin(poses[i]),
             std::string("Mannequin pose ") + std::to_string(i + 1) + ": " + poses[i].name +
                 "; faces +z, origin at the standing figure's centre (feet at y = -0.9)");
    }
}

}  // namespace assetgen
