#pragma once
// A point or spot light. Active lights sit in activeLights (core/Lights.h), whose first 16 are
// uploaded into the "Lights" block every camera pass.
#include <SFML/Graphics/Color.hpp>

#include "DynamicBehaviour.h"
#include "core/LightData.h"

namespace orv {

class LightComponent : public DynamicBehaviour {
public:
    // Active from construction on, attached or not.
    LightComponent(sf::Color color, float radius, float shaderParam);
    ~LightComponent() override;

    void setActive(bool enabled) override;
    void start() override {}
    void onDestroy() override;
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}

    // Fills rows 0 to 4 of the record (the fourth floats of rows 0 to 2 are left as they were).
    LightData& getLightData(LightData& record) const;

    sf::Color _color;
    float _radius = 0.0f;
    float _shaderParam = 0.0f;
    int32_t _kind = 1;
    float _cosInner = -1.0f;  // cos(pi): no cone
    float _cosOuter = -1.0f;
};

}  // namespace orv
