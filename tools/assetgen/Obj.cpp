/*
 * Builds triangle meshes out of boxes, capsules, ellipsoids and flat polygons and writes them as
 * OBJ text. Each shape method computes corners in its own local space, carries them through a
 * `Frame` and hands them to `triangle`, directly or through `quad` or `revolve`. `triangle` is the
 * single place that appends to `_corners`, three at a time, so the list is a plain triangle soup
 * with no sharing. `bounds` and `translate` work on that soup, and `objText` merges equal corners
 * only when the text is made.
 */
#include "Obj.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "Common.h"

namespace assetgen {

// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 normalize(Vec3 v) {
    float len = std::sqrt(dot(v, v));
    return len > 0.f ? v * (1.f / len) : v;
}

// The product applies `child` first and then this frame, so a chain reads from parent to joint.
// Axes go through `direction` because they must not pick up this frame's origin; the child's
// origin is a place and goes through `point`.
Frame Frame::operator*(const Frame& child) const {
    Frame r;
    r.x = direction(child.x);
    r.y = direction(child.y);
    r.z = direction(child.z);
    r.origin = point(child.origin);
    return r;
}

// The vectors set here are where the turned axes end up: 90 degrees takes +y to +z.
Frame rotationX(float degrees) {
    float a = degrees * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    Frame f;
    f.y = {0, c, s};
    f.z = {0, -s, c};
    return f;
}
// 90 degrees takes +z to +x.
Frame rotationY(float degrees) {
    float a = degrees * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    Frame f;
    f.x = {c, 0, -s};
    f.z = {s, 0, c};
    return f;
}
// 90 degrees takes +x to +y.
Frame rotationZ(float degrees) {
    float a = degrees * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    Frame f;
    f.x = {c, s, 0};
    f.y = {-s, c, 0};
    return f;
}
Frame translation(Vec3 t) {
    Frame f;
    f.origin = t;
    return f;
}

// Callers may pass the corners in either winding: the order is settled here from the normals. A
// triangle with almost no area in space or in the texture throws before anything is appended.
void MeshBuilder::triangle(const Corner& a, const Corner& b, const Corner& c) {
    Vec3 g = cross(b.position - a.position, c.position - a.position);
    float uvArea = (b.uv.u - a.uv.u) * (c.uv.v - a.uv.v) - (b.uv.v - a.uv.v) * (c.uv.u - a.uv.u);
    if (dot(g, g) < 1e-14f || std::fabs(uvArea) < 1e-10f)
        throw std::logic_error("degenerate triangle in a generated mesh");
    Vec3 n = a.normal + b.normal + c.normal;
    _corners.push_back(a);
    // `g` is the geometric normal of the order a, b, c. If it points against the summed corner
    // normals, b and c swap places, each keeping its own uv, so the front side agrees with the
    // shading.
    if (dot(g, n) >= 0.f) {
        _corners.push_back(b);
        _corners.push_back(c);
    } else {
        _corners.push_back(c);
        _corners.push_back(b);
    }
}

// The corners must run around the outline, since the split is along the diagonal from a to c.
void MeshBuilder::quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

namespace {
struct FaceAxes {
    Vec3 n, u, v;
};
// u x v = n on every face, so the texture is not mirrored.
const FaceAxes kFaces[6] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // front
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},  // back
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // right
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // left
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   // bottom
};
// Picks the half extent that belongs to a face axis. It works because the axes are signed unit
// axes: (0, 0, -1) with half (0.5, 1.5, 0.1) gives 0.1.
float along(Vec3 axis, Vec3 half) { return std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z; }
}  // namespace

void MeshBuilder::box(const Frame& frame, Vec3 half, Vec2 perUnit) {
    for (const FaceAxes& f : kFaces) {
        float hu = along(f.u, half), hv = along(f.v, half), hn = along(f.n, half);
        Vec3 centre = f.n * hn;
        Vec3 normal = normalize(frame.direction(f.n));
        auto corner = [&](float su, float sv) {
            Vec3 p = centre + f.u * (su * hu) + f.v * (sv * hv);
            // Each face starts at uv (0, 0) and runs to its full size times `perUnit`: a half
            // width of 0.5 at 1 per unit gives u from 0 to 1, a half width of 0.05 only 0 to 0.1.
            Vec2 uv{(su + 1.f) * hu * perUnit.u, (sv + 1.f) * hv * perUnit.v};
            return Corner{frame.point(p), normal, uv};
        };
        quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
}

// Takes uv from the corner's position after the frame is applied, measured along the face's own
// axes, so neighbouring boxes continue one pattern. Pieces spanning x -2..-0.6 and -0.6..0.6 meet
// at u = -0.6 on their front faces. The uvs can be negative or above 1 and count on a repeating
// texture.
void MeshBuilder::boxAnchored(const Frame& frame, Vec3 half, Vec2 perUnit) {
    for (const FaceAxes& f : kFaces) {
        float hu = along(f.u, half), hv = along(f.v, half), hn = along(f.n, half);
        Vec3 centre = f.n * hn;
        Vec3 normal = normalize(frame.direction(f.n));
        Vec3 uAxis = frame.direction(f.u), vAxis = frame.direction(f.v);
        auto corner = [&](float su, float sv) {
            Vec3 p = frame.point(centre + f.u * (su * hu) + f.v * (sv * hv));
            return Corner{p, normal, {dot(p, uAxis) * perUnit.u, dot(p, vAxis) * perUnit.v}};
        };
        quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
}

void MeshBuilder::boxUnitUv(const Frame& frame, Vec3 half) {
    for (const FaceAxes& f : kFaces) {
        float hu = along(f.u, half), hv = along(f.v, half), hn = along(f.n, half);
        Vec3 centre = f.n * hn;
        Vec3 normal = normalize(frame.direction(f.n));
        auto corner = [&](float su, float sv) {
            Vec3 p = centre + f.u * (su * hu) + f.v * (sv * hv);
            return Corner{frame.point(p), normal, {(su + 1.f) * 0.5f, (sv + 1.f) * 0.5f}};
        };
        quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
}

namespace {
// One ring of a surface of revolution about y: height, ring radius, normal (radial part, y part), v.
struct Ring {
    float y, radius, normalRadial, normalY, v;
};

// Joins neighbouring rings with strips of `segments` faces. The last segment ends at u = 1 instead
// of returning to 0, so the texture does not run backwards across the seam.
void revolve(MeshBuilder& mesh, const Frame& frame, const std::vector<Ring>& rings, int segments) {
    auto corner = [&](const Ring& r, float u) {
        float a = u * 2.f * kPi;
        // u grows counter-clockwise seen from +y... from the +z side towards +x.
        Vec3 radial{std::sin(a), 0.f, std::cos(a)};
        Vec3 p = radial * r.radius;
        p.y = r.y;
        Vec3 n = normalize(radial * r.normalRadial + Vec3{0, r.normalY, 0});
        return Corner{frame.point(p), normalize(frame.direction(n)), {u, r.v}};
    };
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        const Ring& a = rings[k];
        const Ring& b = rings[k + 1];
        for (int j = 0; j < segments; ++j) {
            float u0 = float(j) / float(segments), u1 = float(j + 1) / float(segments), um = (u0 + u1) * 0.5f;
            // A pole ring must have a radius of exactly 0 to get here. Its quad would contain a
            // triangle without area, which `triangle` rejects; a single triangle is used, with the
            // tip's u midway between its two base corners.
            if (a.radius == 0.f) {
                mesh.triangle(corner(a, um), corner(b, u0), corner(b, u1));
            } else if (b.radius == 0.f) {
                mesh.triangle(corner(a, u0), corner(a, u1), corner(b, um));
            } else {
                mesh.quad(corner(a, u0), corner(a, u1), corner(b, u1), corner(b, u0));
            }
        }
    }
}
}  // namespace

// The frame's origin is the centre of the start cap, so the shape spans y from -radius to length +
// radius. v follows the distance along the profile: length 0.16 and radius 0.028 give a total of
// about 0.248, with the straight part from v 0.18 to 0.82. The two equator rings form that part,
// so `length` must be above 0.
void MeshBuilder::capsule(const Frame& frame, float length, float radius, int segments, int capRings) {
    std::vector<Ring> rings;
    const float total = kPi * radius + length;  // profile length, pole to pole
    for (int k = 0; k <= capRings; ++k) {       // start cap, from the pole to the equator
        float phi = 0.5f * kPi * float(k) / float(capRings);
        rings.push_back({-radius * std::cos(phi), radius * std::sin(phi), std::sin(phi), -std::cos(phi), phi * radius / total});
    }
    for (int k = 0; k <= capRings; ++k) {  // end cap, from the equator to the pole
        float phi = 0.5f * kPi * float(k) / float(capRings);
        rings.push_back({length + radius * std::sin(phi), radius * std::cos(phi), std::cos(phi), std::sin(phi),
                         (0.5f * kPi * radius + length + phi * radius) / total});
    }
    rings.back().radius = 0.f;  // the pole exactly (cos of the float half pi is not quite 0)
    revolve(*this, frame, rings, segments);
}

void MeshBuilder::ellipsoid(const Frame& frame, Vec3 radii, int segments, int ringCount) {
    // A unit sphere of rings, then scaled; normals follow the scaled surface (p / radii^2).
    std::vector<Ring> rings;
    for (int k = 0; k <= ringCount; ++k) {
        float phi = kPi * float(k) / float(ringCount);
        rings.push_back({-std::cos(phi), std::sin(phi), std::sin(phi), -std::cos(phi), float(k) / float(ringCount)});
    }
    // The sine of the float pi is not quite 0, and the last ring would otherwise be treated as an
    // open one.
    rings.front().radius = rings.back().radius = 0.f;  // the poles exactly
    // `revolve` can only add to a mesh, so the sphere goes into a temporary one. Its scaled
    // corners pass through `triangle` again, which repeats the area check at the real size. The
    // radii must not be 0, as the normals divide by them.
    MeshBuilder unit;
    revolve(unit, Frame{}, rings, segments);
    for (size_t i = 0; i + 2 < unit._corners.size(); i += 3) {
        Corner c[3];
        for (int k = 0; k < 3; ++k) {
            const Corner& s = unit._corners[i + size_t(k)];
            Vec3 p{s.position.x * radii.x, s.position.y * radii.y, s.position.z * radii.z};
            Vec3 n = normalize(Vec3{s.normal.x / radii.x, s.normal.y / radii.y, s.normal.z / radii.z});
            c[k] = {frame.point(p), normalize(frame.direction(n)), s.uv};
        }
        triangle(c[0], c[1], c[2]);
    }
}

// `xz` holds x in `u` and z in `v`. The fan starts at the first corner, so the outline should be
// convex; fewer than three corners add nothing.
void MeshBuilder::flatPolygon(const Frame& frame, const std::vector<Vec2>& xz, Vec2 lo, Vec2 hi) {
    Vec3 normal = normalize(frame.direction({0, 1, 0}));
    auto corner = [&](Vec2 p) {
        // v falls as z grows. With lo (-2, 1) and hi (-1, 2), the corner (-2, 2) gets (0, 0) and
        // (2, -2) gets (4, 4), which is four repeats each way.
        Vec2 uv{(p.u - lo.u) / (hi.u - lo.u), (hi.v - p.v) / (hi.v - lo.v)};
        return Corner{frame.point({p.u, 0.f, p.v}), normal, uv};
    };
    for (size_t k = 1; k + 1 < xz.size(); ++k) triangle(corner(xz[0]), corner(xz[k]), corner(xz[k + 1]));
}

// Only positions move; uvs made by `boxAnchored` keep the values from before the shift.
void MeshBuilder::translate(Vec3 offset) {
    for (Corner& c : _corners) c.position = c.position + offset;
}

// An empty mesh returns the starting values, with the minimum above the maximum.
std::array<Vec3, 2> MeshBuilder::bounds() const {
    std::array<Vec3, 2> b{Vec3{1e30f, 1e30f, 1e30f}, Vec3{-1e30f, -1e30f, -1e30f}};
    for (const Corner& c : _corners) {
        b[0] = {std::min(b[0].x, c.position.x), std::min(b[0].y, c.position.y), std::min(b[0].z, c.position.z)};
        b[1] = {std::max(b[1].x, c.position.x), std::max(b[1].y, c.position.y), std::max(b[1].z, c.position.z)};
    }
    return b;
}

namespace {
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", double(v));
    std::string s(buf);
    // Tiny negative values print as minus zero; giving them the text of zero lets `Index` merge
    // them with it.
    if (s == "-0.000000") s = "0.000000";
    return s;
}

// Numbers each distinct text once, in order of first use (1-based, as OBJ counts).
struct Index {
    std::map<std::string, int> ids;
    std::string lines;
    int get(const std::string& prefix, const std::string& text) {
        // The new id is worked out before the insertion, so the first text gets 1. `emplace`
        // leaves an existing entry alone, and a repeated text returns its old id.
        auto [it, added] = ids.emplace(text, int(ids.size()) + 1);
        if (added) lines += prefix + " " + text + "\n";
        return it->second;
    }
};
}  // namespace

// Corners are merged by their printed text, so positions that agree to six decimals share one
// line. Positions, uvs and normals are numbered separately, as the p/t/q face entries need.
// `comment` has to be a single line, because only its start gets the `#`.
std::string MeshBuilder::objText(const std::string& comment) const {
    Index positions, uvs, normals;
    std::string faces;
    for (size_t i = 0; i < _corners.size(); i += 3) {
        faces += "f";
        for (size_t k = 0; k < 3; ++k) {
            const Corner& c = _corners[i + k];
            int p = positions.get("v", number(c.position.x) + " " + number(c.position.y) + " " + number(c.position.z));
            int t = uvs.get("vt", number(c.uv.u) + " " + number(c.uv.v));
            Vec3 n = normalize(c.normal);
            int q = normals.get("vn", number(n.x) + " " + number(n.y) + " " + number(n.z));
            faces += " " + std::to_string(p) + "/" + std::to_string(t) + "/" + std::to_string(q);
        }
        faces += "\n";
    }
    std::string text = "# " + comment + "\n# Made by tools/assetgen; regenerated at build time.\n";
    text += positions.lines + uvs.lines + normals.lines + faces;
    return text;
}

}  // namespace assetgen
