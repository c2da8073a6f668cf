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
    // Builds the shape again from the source mesh's triangles (after the mesh was reloaded) and
    // gives it to the body, which stays where it is with its registration: a contact that goes on
    // sends no exit or enter event. Without a body nothing happens (start builds from the mesh).
    void rebuildShape();

    btBvhTriangleMeshShape* _shape = nullptr;
    btDefaultMotionState* _motionState = nullptr;
    Mesh* _sourceMesh = nullptr;
    btStridingMeshInterface* _triangleMesh = nullptr;
    // Bullet cannot build its triangle tree over zero triangles (it crashes), so a collider
    // without triangles gets an empty shape instead: a body that never collides.
    btCollisionShape* _emptyShape = nullptr;

private:
    // Builds the triangle mesh and the shape (triangles or empty) from the source mesh, scaled by
    // _scale, into the members above; returns the shape.
    btCollisionShape* buildShape();
};

}  // namespace orv
