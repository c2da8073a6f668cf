#pragma once
// A triangle mesh read from an OBJ file: de-duplicated vertices with normals, texture coordinates
// and tangents, a 32-bit index list, a bounding box and one GL buffer per attribute.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace orv {

class Mesh {
public:
    Mesh() = default;
    // Frees the arrays only; the GL buffers live as long as the process (the cache owns meshes).
    virtual ~Mesh() = default;

    // Loads and uploads an OBJ file; null on failure (messages on standard output).
    // A GL context must be current.
    static Mesh* loadObj(const std::string& path);

    // loadObj without the GL upload and its closing line: reads the file and builds the arrays.
    static Mesh* readObj(const std::string& path);

    // Parses OBJ text into the arrays and computes tangents and box, without touching GL.
    // Returns false (after printing why) when a face line is not of the accepted form.
    bool readFrom(const char* text, size_t length);

    // Fills _tangents and _boundingBox from the other arrays.
    void makeTangents();

    // The box along the world's axes around the bounding box placed by `model`: its lowest and
    // highest corner.
    struct Box {
        glm::vec3 lo, hi;
    };
    Box placedBox(const glm::mat4& model) const;
    // Creates and fills the five GL buffers.
    void bufferData();

    // Draws every triangle; each location is -1 when the bound program lacks that attribute.
    void draw(int position, int normal, int tangent, int uv) const;
    // Draws vertex normals (blue) and tangents (green) as short fixed-function lines.
    void drawDebug(const glm::mat4& model, const glm::mat4& view, const glm::mat4& projection) const;

    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec3> _tangents;
    std::vector<glm::vec2> _uvs;
    std::vector<uint32_t> _indices;
    std::array<glm::vec3, 8> _boundingBox{};
    unsigned _indexBuffer = 0, _vertexBuffer = 0, _normalBuffer = 0, _tangentBuffer = 0, _uvBuffer = 0;
};

}  // namespace orv
