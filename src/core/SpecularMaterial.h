#pragma once
// Lit, normal-mapped material ("litsn.vs" + "litsn.fs"), with optional debug overlays: the
// bounding-box corners as red points, vertex normals (blue) and tangents (green) as lines.
#include "core/AbstractMaterial.h"

namespace orv {

class SpecularMaterial : public AbstractMaterial {
public:
    SpecularMaterial(const std::string& diffuse, const std::string& specular, const std::string& normal, int debug = 0);
    void render(MeshComponent* meshComponent, CameraComponent* camera) override;

    int32_t _debug = 0;

    // The class's program; null until the first instance is built.
    static Program program;
};

}  // namespace orv
