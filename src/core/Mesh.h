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
    virtual ~Mesh() = default;

    // Loads and uploads an OBJ file; null on failure (messages on standard output).
    static Mesh* loadObj(const std::string& path);

    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec3> _tangents;
    std::vector<glm::vec2> _uvs;
    std::vector<uint32_t> _indices;
    std::array<glm::vec3, 8> _boundingBox{};
    unsigned _indexBuffer = 0, _vertexBuffer = 0, _normalBuffer = 0, _tangentBuffer = 0, _uvBuffer = 0;
};

}  // namespace orv
