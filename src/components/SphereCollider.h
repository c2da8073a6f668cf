#pragma once
// A sphere-shaped body; it may fall asleep when it comes to rest.
#include "components/AbstractCollider.h"

namespace orv {

class SphereCollider : public AbstractCollider {
public:
    SphereCollider(float mass, float radius);
    void start() override;

    float _radius;

protected:
    void configure() override;
};

}  // namespace orv
