#pragma once
// Makes an object glow after spot lights have shone on it: each camera pass measures the cone
// lights reaching the object, integrates that into a glow level (rising while lit, decaying when
// not) and writes it into the glow of the object's fluorescent material.
#include "DynamicBehaviour.h"

namespace orv {

class FluorescentMaterial;

class LightFluorComp : public DynamicBehaviour {
public:
    LightFluorComp() = default;

    // Looks up the material to drive (see currentTarget).
    void start() override;
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    // One step of the glow level; called once per camera pass, after the lights block is filled.
    void onRender() override;

    // The glow level after one pass with the given summed light contribution and duration; the
    // level stays within 0 ... kMaxLevel.
    float step(float lightSum, float seconds);
    // The summed reach of the cone lights in the lights block at a world position. Lights without
    // a cone (negative inner cosine, as point lights have) never excite the object.
    static float measureLight(float x, float y, float z);

    static constexpr float kMaxLevel = 2.0f;

    // _glowColor and _level lie like the material's glow (red, green, blue, strength).
    float _glowColor[3] = {0.0f, 0.1f, 0.02f};
    float _level = 2.0f;
    float _gain = 0.8f;
    float _decay = 0.02f;
    FluorescentMaterial* _target = nullptr;

private:
    // The fluorescent material of the owner's first mesh component, or null: no mesh component,
    // a material of another class, or none. Looked up on every pass, so a mesh component added
    // or removed later is followed and a freed material is never written.
    FluorescentMaterial* currentTarget() const;
};

}  // namespace orv
