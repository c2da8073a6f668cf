#pragma once
// An upright capsule for characters: it never sleeps and contacts never rotate it.
#include "components/AbstractCollider.h"

namespace orv {

class CapsuleCollider : public AbstractCollider {
public:
    // `height` is the length given by the script; the capsule's caps are 0.5 x height apart.
    CapsuleCollider(float mass, float radius, float height);
    void start() override;

    float _radius;
    float _height;

protected:
    void configure() override;
    void afterRegister() override;
};

}  // namespace orv
