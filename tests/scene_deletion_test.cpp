// The deletion phase when many objects go at once (a level torn down, part of one, or objects
// spread over the registry's lists): what is left, and in what order, must be what removing them
// one by one leaves, over several phases in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GameObject.h"
#include "RecordingComponent.h"
#include "Registry.h"
#include "RegistryReset.h"

using namespace orv;
using orv::test::RecordingComponent;
using orv::test::clearRegistry;

namespace {

Registry& reg() { return Registry::instance(); }


std::vector<std::string> names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (GameObject* o : objects) out.push_back(o->getName());
    return out;
}

// 12 roots named r0..r11, each with two children (rNa, rNb), the second with a child (rNc);
// registered in that order. Each case destroys a choice of objects per deletion phase.
struct Case {
    const char* what;
    std::vector<std::vector<std::string>> phases;  // objects destroyed (hard) before each phase
};

}  // namespace

TEST(SceneDeletion, WhatIsLeftAndItsOrderAfterManyDeletionsInOnePhase) {
    const std::vector<Case> cases = {
        {"every root", {{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"}}},
        {"every other root", {{"r0", "r2", "r4", "r6", "r8", "r10"}}},
        {"the last roots first", {{"r11", "r10", "r9"}, {"r0"}}},
        {"children spread over the list", {{"r1a", "r3b", "r5c", "r11a"}, {"r3a", "r1b"}}},
        {"a root and children of others, then the rest", {{"r4", "r0c", "r9b"}, {"r0", "r1", "r2"}, {"r11c"}}},
    };
    std::vector<std::string> log;  // outlives every case's components
    for (const Case& c : cases) {
        clearRegistry();
        std::vector<GameObject*> all;
        auto make = [&](GameObject* parent, const std::string& name) {
            auto* o = new GameObject(parent);
            o->setName(name);
            o->addComponent(new RecordingComponent(name, &log));
            all.push_back(o);
            return o;
        };
        for (int r = 0; r < 12; ++r) {
            const std::string root = "r" + std::to_string(r);
            GameObject* o = make(nullptr, root);
            make(o, root + "a");
            make(make(o, root + "b"), root + "c");
        }
        reg().registerAndStart();
        reg().updateAll();  // the walk kept per root knows where each root lies
        std::vector<std::string> leftInOrder = names(all);
        std::vector<std::string> rootsInOrder;
        for (int r = 0; r < 12; ++r) rootsInOrder.push_back("r" + std::to_string(r));
        for (const auto& phase : c.phases) {
            std::vector<std::string> gone;
            for (const std::string& name : phase) {
                GameObject* o = reg().findObject(name);
                ASSERT_NE(o, nullptr) << c.what << ": " << name;
                // The object and its subtree go.
                std::function<void(GameObject*)> collect = [&](GameObject* x) {
                    gone.push_back(x->getName());
                    for (GameObject* child : x->getChildren()) collect(child);
                };
                collect(o);
                reg().destroy(o, true);
            }
            log.clear();
            reg().processDeletion();
            auto isGone = [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); };
            leftInOrder.erase(std::remove_if(leftInOrder.begin(), leftInOrder.end(), isGone), leftInOrder.end());
            rootsInOrder.erase(std::remove_if(rootsInOrder.begin(), rootsInOrder.end(), isGone), rootsInOrder.end());
            EXPECT_EQ(names(reg()._allObjects.snapshot()), leftInOrder) << c.what;
            EXPECT_EQ(names(reg()._rootObjects.snapshot()), rootsInOrder) << c.what;
            // Every object that went was told before any was freed, and each was found by name
            // before; the ones left are still found by name.
            std::size_t told = 0;
            for (const std::string& line : log)
                if (line.size() > 10 && line.substr(line.size() - 10) == ".onDestroy") ++told;
            EXPECT_EQ(told, gone.size()) << c.what;
            for (const std::string& n : leftInOrder) EXPECT_NE(reg().findObject(n), nullptr) << c.what << ": " << n;
            for (const std::string& n : gone) EXPECT_EQ(reg().findObject(n), nullptr) << c.what << ": " << n;
            reg().updateAll();
        }
        // Objects registered after the deletions are listed after the ones left, and go too.
        GameObject* late = make(nullptr, "late");
        reg().registerAndStart();
        leftInOrder.push_back("late");
        EXPECT_EQ(names(reg()._allObjects.snapshot()), leftInOrder) << c.what;
        reg().destroy(late, true);
        reg().processDeletion();
        leftInOrder.pop_back();
        EXPECT_EQ(names(reg()._allObjects.snapshot()), leftInOrder) << c.what;
    }
    clearRegistry();
}
