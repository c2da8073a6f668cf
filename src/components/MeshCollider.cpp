#include "components/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include <iostream>
#include <typeinfo>

#include "GameObject.h"
#include "core/CollisionTracker.h"
#include "core/Mesh.h"

#if __has_include("components/MeshComponent.h")
#include "components/MeshComponent.h"
#define ORV_HAVE_MESH_COMPONENT 1
#endif

namespace orv {

namespace {

// The mesh of the first component whose exact type is MeshComponent (a derived type does not
// count), or null.
Mesh* meshOfOwner([[maybe_unused]] GameObject* owner) {
#ifdef ORV_HAVE_MESH_COMPONENT
    for (StaticBehaviour* component : owner->getComponents()) {
        if (typeid(*component) == typeid(MeshComponent)) return static_cast<MeshComponent*>(component)->_mesh;
    }
#endif
    return nullptr;
}

}  // namespace

MeshCollider::MeshCollider(Mesh* sourceMesh) : AbstractCollider(0.0f), _sourceMesh(sourceMesh) {}

MeshCollider::~MeshCollider() {
    // The base destructor cannot reach this override any more.
    releaseBody();
}

btCollisionShape* MeshCollider::buildShape() {
    int triangleCount = 0;
    if (_sourceMesh == nullptr) {
        _triangleMesh = new btTriangleIndexVertexArray();
    } else {
        auto* triangles = new btTriangleMesh(true, true);
        const std::vector<glm::vec3>& positions = _sourceMesh->_vertices;
        const std::vector<uint32_t>& indices = _sourceMesh->_indices;
        auto point = [&positions](uint32_t i) { return btVector3(positions[i].x, positions[i].y, positions[i].z); };
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
            // An index outside the vertex list would read past it; such a triangle is left out.
            if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) continue;
            triangles->addTriangle(point(i0), point(i1), point(i2), true);
            ++triangleCount;
        }
        _triangleMesh = triangles;
    }
    btCollisionShape* shape = nullptr;
    if (triangleCount > 0) {
        _shape = new btBvhTriangleMeshShape(_triangleMesh, true, true);
        _shape->setMargin(0.003f);
        shape = _shape;
    } else {
        _emptyShape = new btEmptyShape();
        shape = _emptyShape;
    }
    shape->setLocalScaling(btVector3(_scale.x, _scale.y, _scale.z));
    return shape;
}

void MeshCollider::start() {
    if (_body != nullptr || _owner == nullptr) return;
    if (_sourceMesh == nullptr) _sourceMesh = meshOfOwner(_owner);
    if (_sourceMesh == nullptr)
        std::cout << "WARNING: ATTEMPTED TO ADD A MESH COLLIDER WITHOUT MESH TO AN OBJECT! This is a waste of "
                     "resources and won't collide\n"
                  << std::flush;
    _mass = 0.0f;
    // Where the object is now, also when a script moved it since the last refresh.
    _startTransform = toPhysicsUnscaled(_owner->currentWorldTransform(), _scale);
    btCollisionShape* shape = buildShape();
    _motionState = new btDefaultMotionState(_startTransform);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, _motionState, shape, btVector3(0.0f, 0.0f, 0.0f));
    _body = new btRigidBody(info);
    _body->setRestitution(0.8f);
    _body->setFriction(0.3f);
    _body->setUserPointer(this);
    CollisionTracker::instance().registerBody(_body);
    _owner->setWorldTransform(matrixFromBody());
    applyTrigger();
}

void MeshCollider::rebuildShape() {
    if (_body == nullptr) return;
    btBvhTriangleMeshShape* oldShape = _shape;
    btCollisionShape* oldEmptyShape = _emptyShape;
    btStridingMeshInterface* oldTriangleMesh = _triangleMesh;
    _shape = nullptr;
    _emptyShape = nullptr;
    _triangleMesh = nullptr;
    // The scale the body started with: the collider stays as its start made it.
    CollisionTracker::instance().replaceShape(_body, buildShape());
    delete oldShape;
    delete oldEmptyShape;
    delete oldTriangleMesh;
}

void MeshCollider::releaseBody() {
    removeBody();
    delete _motionState;
    _motionState = nullptr;
    delete _shape;
    _shape = nullptr;
    delete _emptyShape;
    _emptyShape = nullptr;
    delete _triangleMesh;
    _triangleMesh = nullptr;
}

}  // namespace orv
