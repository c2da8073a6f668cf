#pragma once
// Lit, normal-mapped material whose fragment shader ("litsntp.fs") takes its opacity from the
// diffuse texture's alpha. Its program and textures stay bound after a draw, so consecutive
// transparent draws do not switch programs.
#include "core/AbstractMaterial.h"

namespace orv {

class TransparencyMaterial : public AbstractMaterial {
public:
    TransparencyMaterial(const std::string& diffuse, const std::string& specular, const std::string& normal);
    void render(MeshComponent* meshComponent, CameraComponent* camera) override;

    static Program program;
};

}  // namespace orv
