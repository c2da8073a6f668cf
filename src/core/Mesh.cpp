#include "core/Mesh.h"

namespace orv {

// Placeholder until the mesh loader lands.
Mesh* Mesh::loadObj(const std::string&) { return nullptr; }

}  // namespace orv
