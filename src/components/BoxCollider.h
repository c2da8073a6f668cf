#pragma once
// A box-shaped body; `_size` holds the full edge lengths along the object's local axes.
#include "components/AbstractCollider.h"

namespace orv {

class BoxCollider : public AbstractCollider {
public:
    BoxCollider(float mass, float sizeX, float sizeY, float sizeZ);
    void start() override;

    float _size[3];

protected:
    void configure() override;
};

}  // namespace orv
