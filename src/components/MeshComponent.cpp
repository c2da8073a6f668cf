#include "components/MeshComponent.h"

#include <GL/glew.h>

#include <iostream>

#include "components/CameraComponent.h"
#include "core/AbstractMaterial.h"
#include "core/DrawQueue.h"
#include "core/ResourceCache.h"

namespace orv {

MeshComponent::MeshComponent(const std::string& meshName, AbstractMaterial* material)
    : _material(material), _meshName(meshName) {
    _mesh = ResourceCache::getMesh(meshName);
    // Only when the fallback mesh is missing too: the component stays, draws nothing, and says so.
    if (_mesh == nullptr)
        std::cout << "_mesh != NULL failed: mesh \"" << meshName << "\" has no fallback, it is not drawn" << std::endl;
    if (_material != nullptr) ++_material->_users;
}

MeshComponent::~MeshComponent() {
    // Materials are made for their mesh component; the last component using one frees it.
    if (_material != nullptr && --_material->_users <= 0) delete _material;
}

void MeshComponent::onRender() {
    if (_mesh == nullptr || _material == nullptr) return;
    // Inside a render pass the pass issues the draw after its traversal (culled, translucent
    // after opaque), with the matrix and mesh of this moment.
    if (drawqueue::queue(this)) return;
    _material->render(this, renderCamera());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace orv
