// The frame loop's update and fixedUpdate traversals (Registry::updateAll / fixedUpdateAll, which
// replay a flat copy of the tree) against the plain recursive walk over the live lists: the same
// scripted scenes, with callbacks that move, re-parent, create, destroy, add and remove things
// in the middle of the walk, must give the same calls in the same order and the same transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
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


// One scene driven by a seed; `flat` picks the engine's traversals or the recursive walk. Each
// callback changes the scene with a chance of mutationPercent; before each frame's registration,
// `betweenFrames` changes are made outside any walk, and `afterRegistration` more between the
// registration and the walks (where collision events run scripts in the frame loop).
std::vector<std::string> runScene(unsigned seed, bool flat, int mutationPercent, int betweenFrames = 0,
                                  int afterRegistration = 0) {
    clearRegistry();
    std::vector<std::string> log;
    std::mt19937 rng(seed);
    std::vector<std::uintptr_t> pool;  // handles: never reused, unlike addresses
    std::uintptr_t base = 0;  // the first object's handle: names count from there
    auto name = [&](const GameObject* o) { return o ? std::to_string(o->handle() - base) : std::string("-"); };
    auto pick = [&]() -> GameObject* {
        if (pool.empty()) return nullptr;
        return GameObject::fromHandle(pool[rng() % pool.size()]);
    };
    int components = 0;
    RecordingComponent::Hook hook;
    auto make = [&](GameObject* parent) {
        auto* o = new GameObject(parent);
        if (base == 0) base = o->handle();
        pool.push_back(o->handle());
        return o;
    };
    auto attach = [&](GameObject* o) { o->addComponent(new RecordingComponent("c" + std::to_string(components++), &log, hook)); };
    // One change, by a component's callback or (self null) from outside any walk.
    auto mutate = [&](GameObject* owner, RecordingComponent* self) {
        GameObject* other = pick();
        switch (rng() % 10) {
            case 0:
            case 1:
                if (other) other->setPos(float(rng() % 7), float(rng() % 5), 1.0f);
                break;
            case 2:
                if (owner) owner->rotate(0, 1, 0, 30);
                break;
            case 3:
                if (owner && other) owner->setParent(rng() % 3 ? other : nullptr);
                break;
            case 4:
                if (other) attach(other);
                break;
            case 5:
                if (owner && self && rng() % 2) owner->removeComponent(self);
                break;
            case 6:
                if (other) {
                    auto comps = other->getComponents();
                    if (!comps.empty()) other->removeComponent(comps[rng() % comps.size()]);
                }
                break;
            case 7:
                if (other && other->_state == 1) reg().destroy(other, rng() % 2);
                break;
            case 8:
                if (pool.size() < 120) attach(make(rng() % 2 ? other : nullptr));
                break;
            default:
                if (other && rng() % 2) other->setParent(owner);
                break;
        }
    };
    hook = [&](RecordingComponent& self, const std::string& slot) {
        if (slot != "update" && slot != "fixedUpdate") return;
        if (int(rng() % 100) >= mutationPercent) return;
        mutate(self._owner, &self);
    };
    for (int i = 0; i < 40; ++i) {
        GameObject* parent = (i % 4 == 0 || pool.empty()) ? nullptr : pick();
        GameObject* o = make(parent);
        o->setPos(float(i), 0, 0);
        for (int c = 0; c < 1 + i % 3; ++c) attach(o);
    }
    auto walk = [&](bool fixed) {
        if (flat) {
            fixed ? reg().fixedUpdateAll() : reg().updateAll();
        } else {
            reg().walkRoots([fixed](GameObject* o) { fixed ? o->fixedUpdate() : o->update(); });
        }
    };
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < betweenFrames; ++i) mutate(pick(), nullptr);
        reg().registerAndStart();
        for (int i = 0; i < afterRegistration; ++i) mutate(pick(), nullptr);
        for (int step = 0; step < 1 + frame % 2; ++step) {
            walk(true);
            reg().processDeletion();
        }
        walk(false);
        reg().processDeletion();
        // The tree, every world transform and which objects are left dirty after the frame.
        std::ostringstream state;
        for (GameObject* o : reg()._allObjects.snapshot()) {
            glm::vec3 p = o->getWorldPos();
            state << name(o) << (o->isDirty() ? "*" : "") << "<" << name(o->getParent()) << "@" << p.x << "," << p.y
                  << "," << p.z << " ";
        }
        state << "| roots";
        for (GameObject* r : reg()._rootObjects.snapshot()) state << " " << name(r);
        log.push_back(state.str());
        if (pool.size() > 100) pool.erase(pool.begin(), pool.begin() + 50);
    }
    clearRegistry();
    hook = nullptr;
    return log;
}

}  // namespace

// Runs the scene both ways and expects the same log, entry by entry; returns the log's length.
static size_t expectFlatEqualsRecursive(unsigned seed, int mutationPercent, int betweenFrames = 0, int afterRegistration = 0) {
    const std::vector<std::string> recursive = runScene(seed, false, mutationPercent, betweenFrames, afterRegistration);
    const std::vector<std::string> flat = runScene(seed, true, mutationPercent, betweenFrames, afterRegistration);
    const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(betweenFrames) +
                              " changes between frames, " + std::to_string(afterRegistration) +
                              " after the registration, " + std::to_string(mutationPercent) + "% in walks";
    EXPECT_EQ(flat.size(), recursive.size()) << where;
    for (size_t i = 0; i < std::min(flat.size(), recursive.size()); ++i)
        if (flat[i] != recursive[i]) {
            ADD_FAILURE() << where << ", entry " << i << ":\n  flat:      " << flat[i] << "\n  recursive: " << recursive[i];
            break;
        }
    return recursive.size();
}

TEST(SceneTraversalOrder, FlatTraversalsEqualTheRecursiveWalk) {
    for (int mutationPercent : {0, 1, 5, 30}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            ASSERT_GT(expectFlatEqualsRecursive(seed, mutationPercent), 60u);
            if (HasFailure()) return;
        }
    }
}

// Changes made between frames (outside any walk) reach only the part of the scene they touch:
// the rest is walked from what the earlier frames wrote down, and the walks must still equal the
// recursive walk, with and without changes inside the walks as well.
TEST(SceneTraversalOrder, ChangesBetweenFramesEqualTheRecursiveWalk) {
    for (int betweenFrames : {1, 3})
        for (int mutationPercent : {0, 2})
            for (unsigned seed = 1; seed <= 6 && !HasFailure(); ++seed) expectFlatEqualsRecursive(seed, mutationPercent, betweenFrames);
}

// Many changes between frames: objects made under existing ones, destroyed, moved and given or
// relieved of components, more of them in one root's subtree than the walk keeps by name. Each
// is written into the walks kept from earlier frames, and the walks must still equal the
// recursive walk.
TEST(SceneTraversalOrder, ManyChangesBetweenFramesEqualTheRecursiveWalk) {
    for (int betweenFrames : {6, 12, 25})
        for (int mutationPercent : {0, 3})
            for (unsigned seed = 11; seed <= 14 && !HasFailure(); ++seed)
                expectFlatEqualsRecursive(seed, mutationPercent, betweenFrames);
}

// The registration writes the walks of the roots it brings in; changes made after it and before
// the walks (objects made under the new ones, moved, destroyed, given components) are written
// into those walks, which must still equal the recursive walk.
TEST(SceneTraversalOrder, ChangesBetweenRegistrationAndTheWalksEqualTheRecursiveWalk) {
    for (int afterRegistration : {1, 4, 12})
        for (int mutationPercent : {0, 3})
            for (unsigned seed = 21; seed <= 26 && !HasFailure(); ++seed)
                expectFlatEqualsRecursive(seed, mutationPercent, 2, afterRegistration);
}

// A walk started from inside a callback of a walk (the engine's traversal or the recursive walk)
// takes the recursive road and leaves the outer walk as the recursive walk leaves it (objects the
// inner walk reached count as visited), also when the engine's traversal would otherwise only make
// the calls.
TEST(SceneTraversalOrder, NestedTraversalFromACallback) {
    auto run = [](bool flat, bool walkedBefore) {
        clearRegistry();
        std::vector<std::string> log;
        auto* a = new GameObject();
        auto* b = new GameObject();
        auto* c = new GameObject(b);
        bool nested = false;
        a->addComponent(new RecordingComponent("a", &log, [&](RecordingComponent&, const std::string& slot) {
            if (slot == "update" && !nested) {
                nested = true;
                reg().fixedUpdateAll();
            }
        }));
        b->addComponent(new RecordingComponent("b", &log));
        c->addComponent(new RecordingComponent("c", &log));
        reg().registerAndStart();
        if (walkedBefore) {
            nested = true;
            reg().updateAll();
            nested = false;
        }
        log.clear();
        if (flat) {
            reg().updateAll();
        } else {
            reg().walkRoots([](GameObject* o) { o->update(); });
        }
        reg().updateAll();
        std::vector<std::string> walked = log;
        clearRegistry();
        return walked;
    };
    for (bool walkedBefore : {false, true}) {
        const std::vector<std::string> flat = run(true, walkedBefore), recursive = run(false, walkedBefore);
        EXPECT_EQ(flat, recursive) << (walkedBefore ? "walked before" : "first walk");
        // The inner walk reached b and c, so the rest of the outer walk passes them by.
        EXPECT_EQ(flat, (std::vector<std::string>{"a.update", "a.fixedUpdate", "c.fixedUpdate", "b.fixedUpdate",
                                                  "a.update", "c.update", "b.update"}));
    }
}

// The re-parenting trace prints a line at every refresh that reaches a traced object, its
// ancestors' refreshes included. The first walk of a level the registration wrote, which
// otherwise only clears the flags of objects whose matrices it computed, prints what the
// recursive walk prints: the trace switched on before the registration and after it.
TEST(SceneTraversalOrder, ReparentingTraceInTheFirstWalkOfANewLevel) {
    auto run = [](bool flat, bool traceBeforeRegistration) {
        clearRegistry();
        std::vector<std::string> log;
        auto* root = new GameObject();
        auto* child = new GameObject(root);
        auto* traced = new GameObject(child);
        traced->setName("traced");
        for (GameObject* o : {root, child, traced}) o->addComponent(new RecordingComponent("c", &log));
        if (traceBeforeRegistration) traced->setTraceParentChange(true);
        reg().registerAndStart();
        if (!traceBeforeRegistration) traced->setTraceParentChange(true);
        testing::internal::CaptureStdout();
        for (int frame = 0; frame < 2; ++frame) {
            if (flat) {
                reg().updateAll();
            } else {
                reg().walkRoots([](GameObject* o) { o->update(); });
            }
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        clearRegistry();
        return printed;
    };
    for (bool before : {true, false}) {
        const std::string recursive = run(false, before);
        EXPECT_NE(recursive.find("Updating object that had its parent change: traced"), std::string::npos);
        EXPECT_EQ(run(true, before), recursive) << (before ? "switched on before the registration" : "after it");
    }
}
