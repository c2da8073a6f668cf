#include "core/Mesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "core/AssetFile.h"

namespace orv {

namespace {

// The OBJ reader works on one line at a time, the way "%10s %f %f %f" and
// "%10s %d/%d/%d %d/%d/%d %d/%d/%d" would read it, without copying the line: whitespace is what
// isspace calls whitespace, a NUL byte ends the line like the end of a C string does.
struct LineReader {
    const char* p;
    const char* end;

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
    bool atEnd() const { return p == end || *p == '\0'; }
    void skipSpace() {
        while (!atEnd() && isSpace(*p)) ++p;
    }

    // The first token, at most 10 characters (as "%10s" reads it). Empty for a blank line.
    std::string_view token() {
        skipSpace();
        const char* start = p;
        while (!atEnd() && !isSpace(*p) && p - start < 10) ++p;
        return {start, size_t(p - start)};
    }

    // One "%f": leading whitespace, then the longest float prefix. False when nothing parses.
    bool readFloat(float& out) {
        skipSpace();
        if (atEnd()) return false;
        const char* start = p;
        const char* q = p;
        if (*q == '+') ++q;  // from_chars takes '-' but not '+'
        size_t left = size_t(end - q);
        const char* nul = static_cast<const char*>(std::memchr(q, '\0', left));
        const char* stop = nul ? nul : end;
        bool hex = stop - q >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X');
        bool signAfterPlus = q != start && q < stop && (*q == '-' || *q == '+');
        if (!hex && !signAfterPlus) {
            float value = 0.f;
            auto result = std::from_chars(q, stop, value);
            if (result.ec == std::errc()) {
                out = value;
                p = result.ptr;
                return true;
            }
            if (result.ec != std::errc::result_out_of_range) return false;
        }
        // Rare forms (hexadecimal, out of range): let strtof decide on a bounded copy.
        char buffer[128];
        size_t n = std::min(size_t(stop - start), sizeof buffer - 1);
        std::memcpy(buffer, start, n);
        buffer[n] = '\0';
        char* used = nullptr;
        float value = std::strtof(buffer, &used);
        if (used == buffer) return false;
        out = value;
        p = start + (used - buffer);
        return true;
    }

    // One "%d": leading whitespace, optional sign, digits. A value beyond 32 bits is clamped,
    // which the index check then rejects.
    bool readInt(long long& out) {
        skipSpace();
        const char* q = p;
        bool negative = false;
        if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q == end || *q < '0' || *q > '9') return false;
        long long value = 0;
        while (q != end && *q >= '0' && *q <= '9') {
            if (value < (1LL << 40)) value = value * 10 + (*q - '0');
            ++q;
        }
        out = negative ? -value : value;
        p = q;
        return true;
    }

    bool literal(char c) {
        if (atEnd() || *p != c) return false;
        ++p;
        return true;
    }
};

// First-appearance numbering of corner triples. Corners are grouped by their position index:
// each position keeps a short chain of the (texture, normal) pairs seen with it, usually one to
// three. Faces mostly name nearby positions, so this stays in cache where a hash table over all
// corners would not; loading a million-triangle file spends much of its time here.
class CornerMap {
public:
    // The vertex number of (p, t, n), and whether it was new (then it is the next number).
    // p counts from 1 and is at most the number of positions read so far.
    std::pair<uint32_t, bool> insert(uint32_t p, uint32_t t, uint32_t n) {
        if (p >= _head.size()) _head.resize(std::max<size_t>(p + 1, _head.size() * 2), kNone);
        for (uint32_t i = _head[p]; i != kNone; i = _entries[i].next) {
            if (_entries[i].t == t && _entries[i].n == n) return {i, false};
        }
        const uint32_t vertex = uint32_t(_entries.size());
        _entries.push_back(Entry{t, n, _head[p]});
        _head[p] = vertex;
        return {vertex, true};
    }

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    struct Entry {
        uint32_t t, n, next;
    };
    std::vector<uint32_t> _head;   // per position index: the last vertex made from it
    std::vector<Entry> _entries;   // per vertex, in vertex order
};

// A corner index must name an element read before the face line, counted from 1. Zero, negative
// (relative) and too large indices are not part of the accepted format: the whole mesh is
// rejected so that nothing is read outside the lists and the cache shows its fallback instead.
bool indexInRange(long long index, size_t count) { return index >= 1 && uint64_t(index) <= count; }

// Counts the lines that start with "v ", "vt", "vn" and "f" to size the lists once instead of
// growing them (a cheap pass; large files otherwise spend much time copying while they grow).
size_t reserveFor(const char* text, const char* end, std::vector<glm::vec3>& positions,
                std::vector<glm::vec2>& texCoords, std::vector<glm::vec3>& normals) {
    size_t v = 0, vt = 0, vn = 0, f = 0;
    for (const char* line = text; line < end;) {
        const char* newline = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (end - line >= 2) {
            if (line[0] == 'v') {
                v += line[1] == ' ' || line[1] == '\t';
                vt += line[1] == 't';
                vn += line[1] == 'n';
            } else if (line[0] == 'f') {
                ++f;
            }
        }
        line = newline ? newline + 1 : end;
    }
    positions.reserve(v);
    texCoords.reserve(vt);
    normals.reserve(vn);
    return f;  // face lines, an upper bound of the triangles
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Mesh* Mesh::loadObj(const std::string& path) {
    Mesh* mesh = readObj(path);
    if (!mesh) return nullptr;
    mesh->bufferData();
    std::cout << "Mesh loaded and buffered:" << float(mesh->_indices.size() / 3) << " triangles." << std::endl;
    return mesh;
}

Mesh* Mesh::readObj(const std::string& path) {
    std::cout << "Loading " << path << "..." << std::flush;
    FILE* file = isLoadableFile(path) ? std::fopen(path.c_str(), "r") : nullptr;
    if (!file) {
        std::cout << "Could not read " << path << std::endl;
        return nullptr;
    }
    // Read straight into one buffer of the file's size (large meshes are tens of megabytes; the
    // buffer is not zero-filled first), then keep reading in case the file grew meanwhile.
    size_t capacity = 1 << 16, used = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0) capacity = size_t(size) + 1;
        std::rewind(file);
    }
    std::unique_ptr<char[]> text(new char[capacity]);
    for (;;) {
        if (used == capacity) {
            std::unique_ptr<char[]> bigger(new char[capacity * 2]);
            std::memcpy(bigger.get(), text.get(), used);
            text = std::move(bigger);
            capacity *= 2;
        }
        size_t got = std::fread(text.get() + used, 1, capacity - used, file);
        if (got == 0) break;
        used += got;
    }
    std::fclose(file);

    Mesh* mesh = new Mesh();
    if (!mesh->readFrom(text.get(), used)) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

bool Mesh::readFrom(const char* text, size_t length) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> texCoords;
    CornerMap corners;
    _vertices.clear();
    _normals.clear();
    _uvs.clear();
    _indices.clear();
    _tangents.clear();

    const char* const end = text + length;
    _indices.reserve(3 * reserveFor(text, end, positions, texCoords, normals));
    size_t lineNumber = 0;
    for (const char* line = text; line < end;) {
        const char* newline = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* lineEnd = newline ? newline : end;
        ++lineNumber;
        LineReader in{line, lineEnd};
        line = newline ? newline + 1 : end;

        std::string_view token = in.token();
        if (token == "v" || token == "vn") {
            glm::vec3 value(0.f);
            // Values that do not parse, and all after them, stay 0.
            (void)(in.readFloat(value.x) && in.readFloat(value.y) && in.readFloat(value.z));
            (token == "v" ? positions : normals).push_back(value);
        } else if (token == "vt") {
            glm::vec2 value(0.f);
            (void)(in.readFloat(value.x) && in.readFloat(value.y));
            texCoords.push_back(value);
        } else if (token == "f") {
            long long idx[9];
            int fields = 1;
            for (int c = 0; c < 3; ++c) {
                if (!in.readInt(idx[c * 3])) break;
                ++fields;
                if (!in.literal('/') || !in.readInt(idx[c * 3 + 1])) break;
                ++fields;
                if (!in.literal('/') || !in.readInt(idx[c * 3 + 2])) break;
                ++fields;
            }
            if (fields != 10) {
                std::cout << "Error reading obj, needing v,vn,vt" << std::endl;
                return false;
            }
            for (int c = 0; c < 3; ++c) {
                long long p = idx[c * 3], t = idx[c * 3 + 1], n = idx[c * 3 + 2];
                if (!indexInRange(p, positions.size()) || !indexInRange(t, texCoords.size()) ||
                    !indexInRange(n, normals.size())) {
                    std::cout << "Error reading obj, face index out of range in line " << lineNumber << ": "
                              << p << "/" << t << "/" << n << " (read so far: " << positions.size() << " v, "
                              << texCoords.size() << " vt, " << normals.size() << " vn)" << std::endl;
                    return false;
                }
                auto [vertex, isNew] = corners.insert(uint32_t(p), uint32_t(t), uint32_t(n));
                if (isNew) {
                    _vertices.push_back(positions[size_t(p - 1)]);
                    _normals.push_back(normals[size_t(n - 1)]);
                    _uvs.push_back(texCoords[size_t(t - 1)]);
                }
                _indices.push_back(vertex);
            }
        }
        // Every other token (comments, o, g, s, usemtl, mtllib, vp, ...) is ignored.
    }
    makeTangents();
    return true;
}

void Mesh::makeTangents() {
    _tangents.resize(_normals.size(), glm::vec3(0.f));
    std::printf("Making mesh tangents...\n");
    glm::vec3 lo(0.f), hi(0.f);  // start at the origin, so the box always contains it

    for (size_t tri = 0; tri + 2 < _indices.size(); tri += 3) {
        const uint32_t ids[3] = {_indices[tri], _indices[tri + 1], _indices[tri + 2]};
        for (uint32_t id : ids) {
            lo = glm::min(lo, _vertices[id]);
            hi = glm::max(hi, _vertices[id]);
        }

        // The frame of the first corner's normal serves the whole triangle.
        const glm::vec3 n = _normals[ids[0]];
        const glm::vec3 reference = (n.y == 1.f || n.y == -1.f) ? glm::vec3(0.f, 0.9f, -0.05f) : glm::vec3(0.f, 1.f, 0.f);
        const glm::vec3 t0 = glm::normalize(glm::cross(n, reference));
        const glm::vec3 b0 = glm::normalize(glm::cross(n, t0));
        const glm::mat3 frame(t0, b0, n);
        const glm::mat3 toFrame = glm::inverse(frame);

        for (int c = 0; c < 3; ++c) {
            const uint32_t here = ids[c], next = ids[(c + 1) % 3];
            const glm::vec3 edge = glm::normalize(_vertices[next] - _vertices[here]);
            const glm::vec2 dir = glm::normalize(_uvs[next] - _uvs[here]);
            // Rounding can push the unit vector's v a hair past 1; acos would give NaN there.
            const float alpha = std::acos(glm::clamp(dir.y, -1.f, 1.f));
            const float s = dir.x < 0.f ? 1.f : -1.f;
            const glm::vec3 local = toFrame * edge;
            const float theta = -s * alpha;
            const float cs = std::cos(theta), sn = std::sin(theta);
            const glm::vec3 rotated(local.x * cs - local.y * sn, local.x * sn + local.y * cs, local.z);
            glm::vec3 tangent = glm::normalize(frame * rotated);
            // Degenerate corners (an edge of zero length in space or in texture space, a zero
            // normal) give NaN above. They get the frame's own tangent instead, or +x when even the
            // frame is undefined, so no NaN ever reaches the GPU.
            if (!finite(tangent)) tangent = finite(t0) ? t0 : glm::vec3(1.f, 0.f, 0.f);
            _tangents[here] = tangent;
        }
    }

    std::cout << "Building bounding box..." << std::endl;
    for (int k = 0; k < 8; ++k) {
        _boundingBox[size_t(k)] = glm::vec3((k & 4) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z);
    }
}

void Mesh::bufferData() {
    auto upload = [](unsigned& buffer, GLenum target, size_t bytes, const void* data) {
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    };
    upload(_indexBuffer, GL_ELEMENT_ARRAY_BUFFER, _indices.size() * sizeof(uint32_t), _indices.data());
    upload(_vertexBuffer, GL_ARRAY_BUFFER, _vertices.size() * sizeof(glm::vec3), _vertices.data());
    upload(_normalBuffer, GL_ARRAY_BUFFER, _normals.size() * sizeof(glm::vec3), _normals.data());
    upload(_tangentBuffer, GL_ARRAY_BUFFER, _tangents.size() * sizeof(glm::vec3), _tangents.data());
    upload(_uvBuffer, GL_ARRAY_BUFFER, _uvs.size() * sizeof(glm::vec2), _uvs.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Mesh::draw(int position, int normal, int tangent, int uv) const {
    auto attribute = [](int location, unsigned buffer, int size, GLboolean normalised) {
        if (location == -1) return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), size, GL_FLOAT, normalised, 0, nullptr);
    };
    attribute(position, _vertexBuffer, 3, GL_FALSE);
    attribute(normal, _normalBuffer, 3, GL_TRUE);
    attribute(tangent, _tangentBuffer, 3, GL_TRUE);
    attribute(uv, _uvBuffer, 2, GL_FALSE);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glDrawElements(GL_TRIANGLES, GLsizei(_indices.size()), GL_UNSIGNED_INT, nullptr);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int location : {uv, normal, tangent, position}) {
        if (location != -1) glDisableVertexAttribArray(GLuint(location));
    }
    glDisableVertexAttribArray(0);
}

void Mesh::drawDebug(const glm::mat4& model, const glm::mat4& view, const glm::mat4& projection) const {
    if (_indices.size() > 500000) return;
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection[0][0]);
    glMatrixMode(GL_MODELVIEW);
    const glm::mat4 modelView = view * model;
    glLoadMatrixf(&modelView[0][0]);

    glBegin(GL_LINES);
    for (uint32_t id : _indices) {
        const glm::vec3& p = _vertices[id];
        const glm::vec3 n = p + 0.03f * _normals[id];
        const glm::vec3 t = p + 0.03f * _tangents[id];
        glColor3f(0.f, 0.f, 1.f);
        glVertex3f(p.x, p.y, p.z);
        glVertex3f(n.x, n.y, n.z);
        glColor3f(0.f, 1.f, 0.f);
        glVertex3f(p.x, p.y, p.z);
        glVertex3f(t.x, t.y, t.z);
    }
    glEnd();
}

}  // namespace orv
