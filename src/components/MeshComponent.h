#pragma once
// Draws a cached mesh with a material, once per camera pass.
#include <string>

#include "DynamicBehaviour.h"

namespace orv {

class AbstractMaterial;
class Mesh;

class MeshComponent : public DynamicBehaviour {
public:
    // The mesh comes from the cache (its fallback when the file cannot be loaded). The component
    // shares ownership of the material with any other component given the same one.
    MeshComponent(const std::string& meshName, AbstractMaterial* material);
    ~MeshComponent() override;

    void start() override {}
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override;

    Mesh* _mesh = nullptr;
    AbstractMaterial* _material = nullptr;
    std::string _meshName;
};

}  // namespace orv
