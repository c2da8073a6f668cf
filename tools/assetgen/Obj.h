#pragma once
// Meshes built from boxes, capsules and flat polygons, written as OBJ text in the form the
// engine reads: "v", "vt", "vn" lines and triangular "f p/t/n p/t/n p/t/n" faces.
//
// Every triangle is emitted counter-clockwise as seen from the side its normals point to (front
// faces are counter-clockwise, backs are culled), and no triangle is degenerate in space or in
// texture space, so the engine's per-corner tangent is always defined.
#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalize(Vec3 v);

struct Vec2 {
    float u = 0, v = 0;
};

// A rigid transform: rotation (columns are the local x, y, z axes) and translation.
struct Frame {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Vec3 origin{};
    Vec3 point(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
    Vec3 direction(Vec3 d) const { return x * d.x + y * d.y + z * d.z; }
    Frame operator*(const Frame& child) const;  // this frame applied after the child's
};
// Rotations about the frame's own axes, angles in degrees.
Frame rotationX(float degrees);
Frame rotationY(float degrees);
Frame rotationZ(float degrees);
Frame translation(Vec3 t);

struct Corner {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class MeshBuilder {
public:
    // One triangle; its winding is corrected to face where its corner normals point.
    void triangle(const Corner& a, const Corner& b, const Corner& c);
    // A planar quad a-b-c-d (in order around it) as two triangles.
    void quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d);

    // A box with flat faces, centred on `frame`'s origin, half sizes along its axes. Texture space
    // on each face starts at (0, 0) in a corner and grows by `perUnit` (u, v) repeats per unit of
    // length; v runs up the side faces (along +y) and towards -z on the top face.
    void box(const Frame& frame, Vec3 halfSize, Vec2 perUnit = {1.f, 1.f});
    // The same box with texture space anchored to the mesh's own coordinates (u and v are the
    // position along the face's axes, times `perUnit`), so boxes placed side by side in one mesh
    // continue each other's texture.
    void boxAnchored(const Frame& frame, Vec3 halfSize, Vec2 perUnit);
    // A box whose faces each take the whole texture (0 to 1 in u and v).
    void boxUnitUv(const Frame& frame, Vec3 halfSize);
    // A capsule along `frame`'s y axis from its origin to origin + length * y, with smooth normals;
    // u runs around it, v from the start cap (0) to the end cap (1).
    void capsule(const Frame& frame, float length, float radius, int segments = 12, int capRings = 4);
    // An ellipsoid (head-like), centred on the frame, radii along its axes.
    void ellipsoid(const Frame& frame, Vec3 radii, int segments = 16, int rings = 10);
    // A flat convex polygon in the frame's xz plane, facing the frame's +y, fanned from its first
    // point. Texture space maps the rectangle (xzMin, xzMax) of the plane onto (0, 0) to (1, 1),
    // with u along x and v along -z (so a picture drawn "up" points towards -z).
    void flatPolygon(const Frame& frame, const std::vector<Vec2>& xz, Vec2 xzMin, Vec2 xzMax);

    // Moves every vertex by `offset`.
    void translate(Vec3 offset);
    // Axis-aligned bounds of all positions.
    std::array<Vec3, 2> bounds() const;
    size_t triangleCount() const { return _corners.size() / 3; }
    const std::vector<Corner>& corners() const { return _corners; }

    // OBJ text; positions, texture coordinates and normals are de-duplicated, numbers written with
    // six decimals (stable across runs).
    std::string objText(const std::string& comment) const;

private:
    std::vector<Corner> _corners;  // three per triangle
};

}  // namespace assetgen
