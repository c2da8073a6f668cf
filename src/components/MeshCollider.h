#pragma once
// A static body shaped like a mesh's triangles. It stays where its start put it.
#include "components/AbstractCollider.h"

class btBvhTriangleMeshShape;
class btCollisionShape;
class btDefaultMotionState;
class btStridingMeshInterface;

namespace orv {

class Mesh;

class MeshCollider : public AbstractCollider {
public:
    // With a null mesh, start takes the mesh of the object's first MeshComponent.
    explicit MeshCollider(Mesh* sourceMesh);
    ~MeshCollider() override;

    void start() override;
    // The static body never follows its object.
    void fixedUpdate() override {}
    void releaseBody() override;

    btBvhTriangleMeshShape* _shape = nullptr;
    btDefaultMotionState* _motionState = nullptr;
    Mesh* _sourceMesh = nullptr;
    btStridingMeshInterface* _triangleMesh = nullptr;
    // Bullet cannot build its triangle tree over zero triangles (it crashes), so a collider
    // without triangles gets an empty shape instead: a body that never collides.
    btCollisionShape* _emptyShape = nullptr;
};

}  // namespace orv
