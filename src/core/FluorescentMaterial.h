#pragma once
// Lit, normal-mapped material that also glows ("litsnfluor.vs" + "litsnfluor.fs"). The glow is
// written by the fluorescent light component and the script call "setFluorEmission".
#include "core/AbstractMaterial.h"

namespace orv {

class FluorescentMaterial : public AbstractMaterial {
public:
    FluorescentMaterial(const std::string& diffuse, const std::string& specular, const std::string& normal);
    void render(MeshComponent* meshComponent, CameraComponent* camera) override;

    // Red, green, blue and strength; the shader receives the strength squared.
    glm::vec4 _glow{0.0f, 0.1f, 0.02f, 2.0f};
    float _selectionMult = 0.0f;  // "selectionMult"
    float _reactionMult = 1.0f;   // "reactionMult"

    static Program program;
};

}  // namespace orv
