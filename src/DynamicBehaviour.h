#pragma once
// Components with per-frame, per-fixed-step and per-render slots. Every engine component is one.
#include "StaticBehaviour.h"

namespace orv {

class DynamicBehaviour : public StaticBehaviour {
public:
    virtual void update() = 0;
    virtual void fixedUpdate() = 0;
    virtual void onRender() = 0;
};

}  // namespace orv
