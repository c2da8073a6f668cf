#pragma once
// A component that records every slot call into a shared log and can run a hook in any slot,
// for scene-tree tests that need no window.
#include <functional>
#include <string>
#include <vector>

#include "DynamicBehaviour.h"
#include "GameObject.h"

namespace orv::test {

class RecordingComponent : public DynamicBehaviour {
public:
    using Hook = std::function<void(RecordingComponent&, const std::string& slot)>;

    RecordingComponent(std::string tag, std::vector<std::string>* log, Hook hook = {})
        : _tag(std::move(tag)), _log(log), _hook(std::move(hook)) {}
    ~RecordingComponent() override { note("~"); }

    void start() override { call("start"); }
    void onDestroy() override { call("onDestroy"); }
    void update() override { call("update"); }
    void fixedUpdate() override { call("fixedUpdate"); }
    void onRender() override { call("onRender"); }
    void setActive(bool active) override {
        DynamicBehaviour::setActive(active);
        call(active ? "setActive(1)" : "setActive(0)");
    }
    void onCollisionStay(CollisionInfo*) override { call("onCollisionStay"); }
    void onTriggerEnter(CollisionInfo*) override { call("onTriggerEnter"); }

    const std::string& tag() const { return _tag; }

private:
    void note(const std::string& slot) {
        if (_log != nullptr) _log->push_back(_tag + "." + slot);
    }
    void call(const std::string& slot) {
        note(slot);
        if (_hook) _hook(*this, slot);
    }

    std::string _tag;
    std::vector<std::string>* _log;
    Hook _hook;
};

}  // namespace orv::test
