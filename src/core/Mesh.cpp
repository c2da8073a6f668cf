#include "core/Mesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "core/AssetFile.h"

namespace orv {

namespace {

// Whitespace inside a line, as isspace counts it; the newline itself ends the line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
// A line is read like a C string: a NUL byte ends it as the newline does.
bool endsLine(char c) { return c == '\n' || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool readFloatAsTheCLibrary(const char*& p, float& out);

// One "%f" from p: leading blanks, then a number read exactly as the C library's "%f" reads it.
// p lies inside a line that ends with '\n' (the reader guarantees it), so every scan stops there.
// Plain decimals ("-12.5", "3e-4") take fast paths with the same correctly rounded result;
// everything else (hexadecimal, inf and nan spellings, an exponent without digits, very long
// digit strings, out-of-range values, a number glued to other characters) is handed to sscanf
// itself. False when nothing parses; otherwise p is moved past the number.
[[gnu::always_inline]] inline bool readFloat(const char*& p, float& out) {
    while (isBlank(*p)) ++p;
    if (endsLine(*p)) return false;

    // [sign] digits [. digits] [e [sign] digits], at most 18 digits before the exponent and 4 in
    // it, followed by a blank or the end of the line.
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    uint64_t mantissa = 0;  // wraps on long digit strings, which take the slow path
    size_t digits = 0, fractionDigits = 0;
    for (; isDigit(*q); ++q, ++digits) mantissa = mantissa * 10 + uint64_t(*q - '0');
    if (*q == '.') {
        for (++q; isDigit(*q); ++q, ++digits, ++fractionDigits) mantissa = mantissa * 10 + uint64_t(*q - '0');
    }
    bool plain = digits > 0 && digits <= 18;  // 18 digits cannot overflow the mantissa
    int exponent = 0;
    if (plain && (*q == 'e' || *q == 'E')) {
        ++q;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        int exponentDigits = 0;
        for (; isDigit(*q) && exponentDigits <= 4; ++q, ++exponentDigits) exponent = exponent * 10 + (*q - '0');
        plain = exponentDigits > 0 && exponentDigits <= 4;
        if (negativeExponent) exponent = -exponent;
    }
    if (plain && (isBlank(*q) || endsLine(*q))) {
        // Both operands exact in a float, so the one rounded operation gives the correctly
        // rounded value, which is what the C library returns (Clinger's fast path).
        const int scale = exponent - int(fractionDigits);
        if (mantissa <= (uint64_t(1) << 24) && scale >= -10 && scale <= 10) {
            float value = float(mantissa);
            value = scale < 0 ? value / kExactPowersOfTen[-scale] : value * kExactPowersOfTen[scale];
            out = negative ? -value : value;
            p = q;
            return true;
        }
        // Longer or more scaled decimals: from_chars, also correctly rounded (it takes '-' but not
        // '+'); out of range is left to sscanf.
        float value = 0.f;
        const auto result = std::from_chars(*p == '+' ? p + 1 : p, q, value);
        if (result.ec == std::errc() && result.ptr == q) {
            out = value;
            p = q;
            return true;
        }
    }

    return readFloatAsTheCLibrary(p, out);
}

// The slow path of readFloat: sscanf on a copy of the rest of the line.
[[gnu::noinline]] bool readFloatAsTheCLibrary(const char*& p, float& out) {
    const char* lineEnd = p;
    while (!endsLine(*lineEnd)) ++lineEnd;
    const std::string rest(p, lineEnd);
    float value = 0.f;
    int used = 0;
    if (std::sscanf(rest.c_str(), "%f%n", &value, &used) != 1) return false;
    out = value;
    p += used;
    return true;
}

// The leading decimal digits of the 8 bytes at p (at most 8 of them) in one go: how many there
// are, and their value. Bytes are read in text order (little-endian loads put the first in the
// lowest byte); a non-digit byte after the digits does not disturb them, since the subtraction
// borrows only towards later bytes.
[[gnu::always_inline]] inline unsigned leadingDigits(const char* p, uint64_t& value) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
    const uint64_t x = chunk - 0x3030303030303030ull;
    // A byte is a digit when x's byte is below 10: then neither x nor x + 0x76 sets its top bit.
    const uint64_t notDigit = (x | (x + 0x7676767676767676ull)) & 0x8080808080808080ull;
    const unsigned count = notDigit == 0 ? 8 : unsigned(__builtin_ctzll(notDigit)) / 8;
    if (count == 0) return 0;
    // Move the digits to the top, zeros (leading zero digits) below them, then combine pairs,
    // fours and eights.
    uint64_t d = x << (8 * (8 - count));
    d = (d * 10) + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    value = d;
    return count;
}

// One "%d" from p: leading blanks, optional sign, digits. A value beyond 32 bits is clamped,
// which the index check then rejects. `limit` is where the text may no longer be read 8 bytes
// at a time.
[[gnu::always_inline]] inline bool readInt(const char*& p, long long& out, const char* limit) {
    while (isBlank(*p)) ++p;
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    long long value = 0;
    uint64_t head = 0;
    unsigned count = 0;
    if (q + 8 <= limit && (count = leadingDigits(q, head)) < 8) {
        // The usual index: up to seven digits, read at once.
        if (count == 0) return false;
        value = (long long)head;
        q += count;
    } else {
        if (!isDigit(*q)) return false;
        for (; isDigit(*q); ++q) {
            if (value < (1LL << 40)) value = value * 10 + (*q - '0');
        }
    }
    out = negative ? -value : value;
    p = q;
    return true;
}

// Lists read from a text of known length grow in few steps: to a guess of their final length from
// the rate at which they grew since their first entry, but at least twice and at most eight times
// their length. Each step copies the list and touches fresh memory, which on large files costs
// more than the parsing. For a large list a guess too large costs address space only: the part
// never written is never touched.
class Growth {
public:
    explicit Growth(size_t totalBytes) : _totalBytes(totalBytes) {}
    // Where the line being read starts in the whole text.
    void at(size_t offset) { _offset = offset; }

    // Where one list had its first entry.
    struct Start {
        size_t offset = SIZE_MAX;
    };

    template <class T>
    [[gnu::always_inline]] void push(std::vector<T>& list, const T& value, Start& start) {
        if (list.size() == list.capacity()) grow(list, start);
        list.push_back(value);
    }
    template <class T>
    [[gnu::noinline]] void grow(std::vector<T>& list, Start& start) const {
        if (start.offset == SIZE_MAX) start.offset = _offset;
        const size_t size = list.size();
        // The first step is small for small texts: a mesh keeps its lists, and the cache keeps
        // the mesh.
        const size_t first = std::clamp<size_t>(_totalBytes / 32, 16, 1024);
        size_t guess = 8 * size + first;
        if (_offset > start.offset && _offset < _totalBytes) {
            const double rate = double(size) / double(_offset - start.offset);
            guess = size + size / 16 + size_t(rate * double(_totalBytes - _offset));
        }
        list.reserve(std::clamp(guess, 2 * size + 16, 8 * size + first));
    }

private:
    size_t _totalBytes;
    size_t _offset = 0;
};

// First-appearance numbering of corner triples. Corners are grouped by their position index:
// each position keeps a short chain of the (texture, normal) pairs seen with it, usually one to
// three. Faces mostly name nearby positions, so this stays in cache where a hash table over all
// corners would not; loading a million-triangle file spends much of its time here.
class CornerMap {
public:
    // The vertex number of (p, t, n), and whether it was new (then it is the next number).
    // p counts from 1 and is at most positionCount, the number of positions read so far.
    // The head list is sized with the positions' capacity, the entries grow with the vertices.
    std::pair<uint32_t, bool> insert(uint32_t p, uint32_t t, uint32_t n, size_t positionCapacity, const Growth& growth) {
        if (p >= _head.size()) _head.resize(std::max<size_t>({p + 1, _head.size() * 2, positionCapacity + 1}), kNone);
        for (uint32_t i = _head[p]; i != kNone; i = _entries[i].next) {
            if (_entries[i].t == t && _entries[i].n == n) return {i, false};
        }
        const uint32_t vertex = uint32_t(_entries.size());
        if (_entries.size() == _entries.capacity()) growth.grow(_entries, _entriesStart);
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
    Growth::Start _entriesStart;
};

// A corner index must name an element read before the face line, counted from 1. Zero, negative
// (relative) and too large indices are not part of the accepted format: the whole mesh is
// rejected so that nothing is read outside the lists and the cache shows its fallback instead.
bool indexInRange(long long index, size_t count) { return index >= 1 && uint64_t(index) <= count; }

// Reads OBJ text into a mesh's arrays in one forward pass, piece by piece: each piece holds whole
// lines, so the newline at the end of every line stops every scan without a bounds check. The
// lines are read the way "%10s %f %f %f" and "%10s %d/%d/%d %d/%d/%d %d/%d/%d" would read them.
class ObjReader {
public:
    ObjReader(Mesh& mesh, size_t totalBytes) : _mesh(mesh), _growth(totalBytes) {
        _mesh._vertices.clear();
        _mesh._normals.clear();
        _mesh._uvs.clear();
        _mesh._indices.clear();
        _mesh._tangents.clear();
    }

    // Reads [begin, end), where end[-1] is '\n'. False (after printing why) when a face line is
    // not of the accepted form.
    bool readLines(const char* begin, const char* end) {
        _end = end;
        for (const char* p = begin; p != end; ++p) {
            ++_lineNumber;
            _growth.at(_bytesBefore + size_t(p - begin));
            while (isBlank(*p)) ++p;
            // The first word, read as "%10s" would: only the exact words v, vn, vt and f count.
            if (p[0] == 'v' && (isBlank(p[1]) || endsLine(p[1]))) {
                ++p;
                readVector(p, _positions, _positionsStart);
            } else if (p[0] == 'v' && p[1] == 'n' && (isBlank(p[2]) || endsLine(p[2]))) {
                p += 2;
                readVector(p, _normals, _normalsStart);
            } else if (p[0] == 'v' && p[1] == 't' && (isBlank(p[2]) || endsLine(p[2]))) {
                p += 2;
                glm::vec2 value(0.f);
                // Values that do not parse, and all after them, stay 0.
                (void)(readFloat(p, value.x) && readFloat(p, value.y));
                _growth.push(_texCoords, value, _texCoordsStart);
            } else if (p[0] == 'f' && (isBlank(p[1]) || endsLine(p[1]))) {
                ++p;
                if (!readFace(p)) return false;
            }
            // Every other word (comments, o, g, s, usemtl, mtllib, vp, ...) is ignored, as is
            // the rest of every line.
            while (*p != '\n') ++p;
        }
        _bytesBefore += size_t(end - begin);
        return true;
    }

private:
    void readVector(const char*& p, std::vector<glm::vec3>& list, Growth::Start& start) {
        glm::vec3 value(0.f);
        (void)(readFloat(p, value.x) && readFloat(p, value.y) && readFloat(p, value.z));
        _growth.push(list, value, start);
    }

    bool readFace(const char*& p) {
        long long idx[9];
        int fields = 1;
        for (int c = 0; c < 3; ++c) {
            if (!readInt(p, idx[c * 3], _end)) break;
            ++fields;
            if (*p != '/' || !readInt(++p, idx[c * 3 + 1], _end)) break;
            ++fields;
            if (*p != '/' || !readInt(++p, idx[c * 3 + 2], _end)) break;
            ++fields;
        }
        if (fields != 10) {
            std::cout << "Error reading obj, needing v,vn,vt" << std::endl;
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            const long long p = idx[c * 3], t = idx[c * 3 + 1], n = idx[c * 3 + 2];
            if (!indexInRange(p, _positions.size()) || !indexInRange(t, _texCoords.size()) ||
                !indexInRange(n, _normals.size())) {
                std::cout << "Error reading obj, face index out of range in line " << _lineNumber << ": " << p << "/"
                          << t << "/" << n << " (read so far: " << _positions.size() << " v, " << _texCoords.size()
                          << " vt, " << _normals.size() << " vn)" << std::endl;
                return false;
            }
            auto [vertex, isNew] = _corners.insert(uint32_t(p), uint32_t(t), uint32_t(n), _positions.capacity(), _growth);
            if (isNew) {
                _growth.push(_mesh._vertices, _positions[size_t(p - 1)], _verticesStart);
                _growth.push(_mesh._normals, _normals[size_t(n - 1)], _verticesStart);
                _growth.push(_mesh._uvs, _texCoords[size_t(t - 1)], _verticesStart);
            }
            _growth.push(_mesh._indices, vertex, _indicesStart);
        }
        return true;
    }

    Mesh& _mesh;
    Growth _growth;
    std::vector<glm::vec3> _positions, _normals;
    std::vector<glm::vec2> _texCoords;
    CornerMap _corners;
    Growth::Start _positionsStart, _normalsStart, _texCoordsStart, _verticesStart, _indicesStart;
    size_t _lineNumber = 0;
    size_t _bytesBefore = 0;  // bytes of the earlier pieces
    const char* _end = nullptr;  // the end of the piece being read
};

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
    // The file's size only guides how the lists grow; reading goes on until the end, wherever
    // that is by then.
    size_t expected = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) expected = size_t(size);
        std::rewind(file);
    }

    // The text passes through one small buffer (it stays in cache, and a large mesh does not need
    // a second copy of its file in memory): the whole lines of each fill are read, the unfinished
    // last one moves to the front. A line longer than the buffer doubles it.
    auto mesh = std::make_unique<Mesh>();
    ObjReader reader(*mesh, expected);
    size_t capacity = 1 << 18, kept = 0;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    bool ok = true;
    for (;;) {
        if (kept == capacity) {
            std::unique_ptr<char[]> bigger(new char[capacity * 2]);
            std::memcpy(bigger.get(), buffer.get(), kept);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        const size_t got = std::fread(buffer.get() + kept, 1, capacity - kept, file);
        if (got == 0) break;
        const size_t filled = kept + got;
        size_t whole = filled;  // bytes up to and including the last newline
        while (whole > kept && buffer[whole - 1] != '\n') --whole;
        if (whole == kept) {
            kept = filled;
            continue;
        }
        if (!(ok = reader.readLines(buffer.get(), buffer.get() + whole))) break;
        kept = filled - whole;
        std::memmove(buffer.get(), buffer.get() + whole, kept);
    }
    std::fclose(file);
    if (ok && kept > 0) {
        // The last line has no newline: give it one (there is room, or the buffer grows).
        if (kept == capacity) {
            std::unique_ptr<char[]> bigger(new char[capacity + 1]);
            std::memcpy(bigger.get(), buffer.get(), kept);
            buffer = std::move(bigger);
        }
        buffer[kept] = '\n';
        ok = reader.readLines(buffer.get(), buffer.get() + kept + 1);
    }
    if (!ok) return nullptr;
    mesh->makeTangents();
    return mesh.release();
}

bool Mesh::readFrom(const char* text, size_t length) {
    ObjReader reader(*this, length);
    size_t whole = length;  // bytes up to and including the last newline
    while (whole > 0 && text[whole - 1] != '\n') --whole;
    if (!reader.readLines(text, text + whole)) return false;
    if (whole < length) {
        const std::string last = std::string(text + whole, length - whole) + '\n';
        if (!reader.readLines(last.data(), last.data() + last.size())) return false;
    }
    makeTangents();
    return true;
}

Mesh::Box Mesh::placedBox(const glm::mat4& model) const {
    Box box{glm::vec3(model * glm::vec4(_boundingBox[0], 1.0f)), {}};
    box.hi = box.lo;
    for (const glm::vec3& corner : _boundingBox) {
        const glm::vec3 placed(model * glm::vec4(corner, 1.0f));
        box.lo = glm::min(box.lo, placed);
        box.hi = glm::max(box.hi, placed);
    }
    return box;
}

void Mesh::makeTangents() {
    _tangents.resize(_normals.size(), glm::vec3(0.f));
    std::printf("Making mesh tangents...\n");
    glm::vec3 lo(0.f), hi(0.f);  // start at the origin, so the box always contains it

    // A vertex shared by several corners keeps the tangent its last corner (in index order)
    // writes, so only those corners are worked out: about one in six on a closed mesh.
    // The same pass takes the box over the corners, in the same order as ever.
    std::vector<uint32_t> lastCorner(_tangents.size());
    const size_t corners = _indices.size() - _indices.size() % 3;
    for (size_t corner = 0; corner < corners; ++corner) {
        const uint32_t id = _indices[corner];
        lastCorner[id] = uint32_t(corner);
        lo = glm::min(lo, _vertices[id]);
        hi = glm::max(hi, _vertices[id]);
    }

    for (size_t tri = 0; tri < corners; tri += 3) {
        const uint32_t ids[3] = {_indices[tri], _indices[tri + 1], _indices[tri + 2]};
        const bool last[3] = {lastCorner[ids[0]] == tri, lastCorner[ids[1]] == tri + 1, lastCorner[ids[2]] == tri + 2};
        if (!last[0] && !last[1] && !last[2]) continue;

        // The frame of the first corner's normal serves the whole triangle.
        const glm::vec3 n = _normals[ids[0]];
        const glm::vec3 reference = (n.y == 1.f || n.y == -1.f) ? glm::vec3(0.f, 0.9f, -0.05f) : glm::vec3(0.f, 1.f, 0.f);
        const glm::vec3 t0 = glm::normalize(glm::cross(n, reference));
        const glm::vec3 b0 = glm::normalize(glm::cross(n, t0));
        const glm::mat3 frame(t0, b0, n);
        const glm::mat3 toFrame = glm::inverse(frame);

        for (int c = 0; c < 3; ++c) {
            if (!last[c]) continue;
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
