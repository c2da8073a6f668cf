// The scene tree and the registry on their own, without a window: transforms, traversal order,
// deferred creation and destruction, re-parenting, and callbacks that change the tree mid-walk.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "GameObject.h"
#include "RecordingComponent.h"
#include "Registry.h"

using namespace orv;
using orv::test::RecordingComponent;

namespace {

// Tests share this one process-wide registry, so whatever one test leaves behind would be seen by
// the next.
Registry& reg() { return Registry::instance(); }

// The registry phases in frame order (one fixed step), without window, physics or rendering.
void frame() {
    // Registration comes first so that objects and components made since the last frame start
    // before any walk reaches them.
    reg().registerAndStart();
    reg().walkRoots([](GameObject* o) { o->fixedUpdate(); });
    // Deletion runs between the fixed step and the update, so objects destroyed in fixedUpdate are
    // freed before the update walk.
    reg().processDeletion();
    reg().walkRoots([](GameObject* o) { o->update(); });
    reg().walkRoots([](GameObject* o) {
        // State 1 is a registered object and 2 one queued for deletion: a root destroyed during
        // the update walk is still listed here, but must not be drawn.
        if (o->_state <= 1) o->render();
    });
    reg().processDeletion();
}

// Guards against NaN and infinity, which a degenerate direction or a division by zero would leave
// in a matrix.
bool finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The components keep a pointer to the fixture's log. It outlives the test body and TearDown, so
// destruction can still be logged. The locals of a test body are gone by then, which is why the
// hooks compare the slot name before they touch anything they captured.
class SceneTree : public ::testing::Test {
protected:
    // Several rounds are run because one may not be enough: a child that was not queued with its
    // parent is cut loose when the parent is freed, and then has to be destroyed as a root itself.
    void TearDown() override {
        // Leave an empty registry for the next test.
        for (int i = 0; i < 3; ++i) {
            // An object that is still new cannot be destroyed, so everything pending is registered
            // first.
            reg().registerAndStart();
            // Walks a copy of the root list, so the loop does not depend on what destroy does to
            // the list itself.
            for (GameObject* root : reg()._rootObjects.snapshot())
                if (root->_state == 1) reg().destroy(root, true);
            reg().processDeletion();
        }
        ASSERT_EQ(reg()._allObjects.size(), 0u);
        ASSERT_EQ(reg()._rootObjects.size(), 0u);
    }
    std::vector<std::string> log;
};

TEST_F(SceneTree, ChildUpdatesBeforeParentAndFollowsItsMoveInTheSameTraversal) {
    auto* parent = new GameObject();
    auto* child = new GameObject(parent);
    // A start value that differs from the expected (0, 0, 0), so the check fails if the child's
    // hook did not run.
    glm::vec3 parentSeenByChild(-1.0f);
    parent->addComponent(new RecordingComponent("parent", &log, [parent](auto&, const std::string& slot) {
        if (slot == "update") parent->setPos(5, 0, 0);
    }));
    child->addComponent(new RecordingComponent("child", &log, [&](auto&, const std::string& slot) {
        if (slot == "update") parentSeenByChild = parent->getWorldPos();
    }));
    child->setPos(0, 1, 0);
    reg().registerAndStart();
    // Drops the start entries, leaving just the update walk in the log.
    log.clear();
    reg().walkRoots([](GameObject* o) { o->update(); });
    EXPECT_EQ(log, (std::vector<std::string>{"child.update", "parent.update"}));
    // The child runs first and still sees the parent at the origin. The parent then moves to (5,
    // 0, 0), and the child's local (0, 1, 0) gives (5, 1, 0) without a second walk.
    expectNear(parentSeenByChild, glm::vec3(0, 0, 0));
    expectNear(child->getWorldPos(), glm::vec3(5, 1, 0));
}

TEST_F(SceneTree, ComponentAddedDuringUpdateRunsBeforeItsStart) {
    auto* first = new GameObject();
    auto* second = new GameObject();
    // Limits the hook to one added component; without the flag each later update would attach
    // another.
    bool added = false;
    first->addComponent(new RecordingComponent("first", &log, [&](auto&, const std::string& slot) {
        if (slot == "update" && !added) {
            added = true;
            second->addComponent(new RecordingComponent("late", &log));
        }
    }));
    frame();
    // "second" is walked after "first", so the late component is already in place when its owner's
    // turn comes. It gets an update and a render in this frame, but no fixedUpdate, as that walk
    // was over.
    EXPECT_EQ(log, (std::vector<std::string>{"first.start", "first.fixedUpdate", "first.update", "late.update",
                                             "first.onRender", "late.onRender"}));
    log.clear();
    // Starting belongs to the registration phase, so the late component gets its start only here.
    reg().registerAndStart();
    EXPECT_EQ(log, (std::vector<std::string>{"late.start"}));
}

TEST_F(SceneTree, HardDestroyQueuesChildrenFirstAndDestroysComponentsBeforeFreeing) {
    auto* root = new GameObject();
    root->setName("root");
    auto* child = new GameObject(root);
    auto* grandChild = new GameObject(child);
    root->addComponent(new RecordingComponent("root", &log));
    child->addComponent(new RecordingComponent("child", &log));
    grandChild->addComponent(new RecordingComponent("grand", &log));
    reg().registerAndStart();
    log.clear();
    reg().destroy(root, true);
    EXPECT_EQ(reg().findObject("root"), root) << "a queued object is still found until the deletion phase";
    EXPECT_EQ(root->_state, 2);
    reg().processDeletion();
    // Two full passes, each from the deepest object up: every onDestroy runs before the first
    // destructor, so a component can still reach the others of its tree from onDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"grand.onDestroy", "child.onDestroy", "root.onDestroy", "grand.~",
                                             "child.~", "root.~"}));
    EXPECT_EQ(reg().findObject("root"), nullptr);
    EXPECT_FALSE(GameObject::isLive(root));
}

TEST_F(SceneTree, SoftDestroyCutsKeptSubtreesLooseWithTheirWorldTransform) {
    auto* root = new GameObject();
    auto* kept = new GameObject(root);
    auto* keptChild = new GameObject(kept);
    auto* gone = new GameObject(root);
    root->setPos(1, 2, 3);
    kept->setPos(0, 0, 4);
    // Only this object carries the flag. Its child survives because it hangs below a kept object,
    // while its sibling without the flag goes with the root.
    kept->setKeepOnSoftDestroy(true);
    frame();
    // Read while the root still exists: (1, 2, 3) + (0, 0, 4) = (1, 2, 7). Once cut loose, the
    // object needs that as its own local position to stay in place.
    glm::vec3 keptWorld = kept->getWorldPos();
    reg().destroyAllSoft();
    // destroyAllSoft only queues the objects; the deletion phases of this frame free them.
    frame();
    EXPECT_FALSE(GameObject::isLive(root));
    EXPECT_FALSE(GameObject::isLive(gone));
    ASSERT_TRUE(GameObject::isLive(kept));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(keptChild->getParent(), kept);
    EXPECT_EQ(reg()._rootObjects.snapshot(), std::vector<GameObject*>{kept});
    expectNear(kept->getWorldPos(), keptWorld);
    // A kept root survives soft destruction unchanged.
    reg().destroyAllSoft();
    frame();
    EXPECT_TRUE(GameObject::isLive(kept));
}

TEST_F(SceneTree, MisuseMessages) {
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* expected;
    };
    // The cases capture these two by reference, because the loop below puts new objects into them
    // before each case runs.
    GameObject* fresh = nullptr;
    GameObject* active = nullptr;
    Case cases[] = {
        {"destroy of a new object", [&] { reg().destroy(fresh, true); },
         "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!\n"},
        {"second destroy in one frame",
         [&] {
             reg().destroy(active, true);
             reg().destroy(active, true);
         },
         "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!\n"},
        {"component added twice",
         [&] {
             // The refused second add must not delete the component, which still belongs to the
             // object from the first add.
             auto* c = new RecordingComponent("c", nullptr);
             fresh->addComponent(c);
             fresh->addComponent(c);
         },
         "Component already part of this parent\n"},
        {"registration of a registered object", [&] { reg().requestRegistration(active); },
         "Tried to register an already active or invalid object. Don't do that!"},
        {"soft destruction of every root meets a queued root",
         [&] {
             reg().destroy(active, true);
             // Throws away what was printed so far and captures anew, so the comparison covers the
             // output of destroyAllSoft alone. Roots left by earlier cases are destroyed there
             // too, without a message.
             testing::internal::GetCapturedStdout();
             testing::internal::CaptureStdout();
             reg().destroyAllSoft();
         },
         "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!\n"},
    };
    for (Case& c : cases) {
        // The order matters: "active" is made before the registration and "fresh" after it, so one
        // is registered and the other still new when the case acts.
        active = new GameObject();
        reg().registerAndStart();
        fresh = new GameObject();
        testing::internal::CaptureStdout();
        c.act();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.name;
        // Registers the new object and frees the queued ones, so that no half-finished state
        // reaches the next case.
        frame();
    }
}

TEST_F(SceneTree, ComponentOfAnotherObjectIsRefusedNotDeleted) {
    auto* a = new GameObject();
    auto* b = new GameObject();
    a->setName("a");
    b->setName("b");
    auto* c = new RecordingComponent("c", &log);
    a->addComponent(c);
    testing::internal::CaptureStdout();
    b->addComponent(c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Component already belongs to object \"a\"; not attached to \"b\"\n");
    // Ownership stays with the first object. Deleting the refused component would leave that
    // object with a dangling pointer.
    EXPECT_EQ(c->_owner, a);
    EXPECT_EQ(b->getComponents().size(), 0u);
    EXPECT_EQ(a->getComponents(), std::vector<StaticBehaviour*>{c});
}

TEST_F(SceneTree, UnattachedComponentStartsWithoutOwner) {
    auto* loose = new RecordingComponent("loose", &log);
    reg().registerAndStart();
    EXPECT_EQ(log, std::vector<std::string>{"loose.start"});
    EXPECT_EQ(loose->_owner, nullptr);
    // No object owns this component, so the test has to free it.
    delete loose;
}

TEST_F(SceneTree, ReparentedToNoParentBeforeRegistrationIsListedOnce) {
    auto* parent = new GameObject();
    auto* child = new GameObject(parent);
    // The child is made under a parent and turned into a root while still new. Both steps come
    // before registration, which must still list it as a single root.
    child->setParent(nullptr);
    reg().registerAndStart();
    auto roots = reg()._rootObjects.snapshot();
    EXPECT_EQ(std::count(roots.begin(), roots.end(), child), 1);
    EXPECT_EQ(roots.size(), 2u);
}

TEST_F(SceneTree, NewChildOfADestroyedParentFollowsItOnceRegistered) {
    auto* parent = new GameObject();
    reg().registerAndStart();
    // Made after the registration phase, so it is still new when its parent is destroyed and
    // cannot be queued along with it.
    auto* child = new GameObject(parent);
    child->setName("late child");
    child->addComponent(new RecordingComponent("child", &log));
    reg().destroy(parent, true);
    reg().processDeletion();  // parent freed, child still new
    EXPECT_EQ(child->getParent(), nullptr) << "must not point at its freed parent";
    // The destruction is made up for here: the child is registered, started and then queued at
    // once, so its component still gets a matching start and onDestroy.
    reg().registerAndStart();
    EXPECT_EQ(child->_state, 2) << "destroyed right after its registration";
    reg().processDeletion();
    EXPECT_FALSE(GameObject::isLive(child));
    EXPECT_EQ(log, (std::vector<std::string>{"child.start", "child.onDestroy", "child.~"}));
}

// A child that was not queued with its parent (re-parented under it after its destruction, or
// new and kept on a soft destruction) stays where it was in the world when the parent is freed.
TEST_F(SceneTree, ChildLeftUnderAFreedParentKeepsItsWorldTransform) {
    for (bool newChild : {false, true}) {
        auto* parent = new GameObject();
        parent->setPos(10, 0, 0);
        // With a turn as well as an offset, keeping the position alone is not enough; the child
        // must take over the parent's rotation too.
        parent->setRotation(0, 1, 0, 90);
        GameObject* child = newChild ? nullptr : new GameObject();
        frame();
        if (newChild) {
            child = new GameObject(parent);
            child->setKeepOnSoftDestroy(true);
            child->setPos(1, 2, 3);
            // The parent is queued, while the child stays out because it is new and flagged to be
            // kept.
            reg().destroyAllSoft();
        } else {
            child->setPos(1, 2, 3);
            reg().destroy(parent, true);
            // Attached only after the parent was queued, so the child was not part of that
            // destruction.
            child->setParent(parent);
        }
        // Worked out by hand before the parent is freed, since the child's own world matrix may
        // not have been refreshed by a walk yet.
        glm::mat4 world = parent->_worldTransform * child->_localTransform;
        reg().processDeletion();
        ASSERT_TRUE(GameObject::isLive(child)) << newChild;
        EXPECT_EQ(child->getParent(), nullptr) << newChild;
        frame();
        // Columns 0 to 2 hold the orientation and scale, column 3 the position.
        for (int column : {0, 1, 2, 3}) expectNear(glm::vec3(child->_worldTransform[column]), glm::vec3(world[column]));
    }
}

// An object is dirty from its making until the first walk refreshes it, also when it takes the
// place of objects that were walked clean and freed, and clean after it.
TEST_F(SceneTree, NewObjectIsDirtyUntilItsFirstWalkAlsoWhereFreedOnesWere) {
    // Later rounds allocate right after the earlier objects were freed, so new ones can land in
    // the same memory and must not inherit a clean state from it.
    for (int level = 0; level < 3; ++level) {
        std::vector<GameObject*> made;
        // Forty objects in ten chains of four: 0 is a root, 1 hangs under 0, 2 under 1, 3 under 2,
        // and 4 is a root again.
        for (int i = 0; i < 40; ++i) made.push_back(new GameObject(i % 4 == 0 || made.empty() ? nullptr : made.back()));
        for (GameObject* o : made) EXPECT_TRUE(o->isDirty()) << "level " << level;
        frame();
        for (GameObject* o : made) EXPECT_FALSE(o->isDirty()) << "level " << level;
        // Destroying the chain roots is enough, as their children are queued with them. Nothing is
        // freed until the loop is over, so the parent of each object can still be read.
        for (GameObject* o : made)
            if (o->getParent() == nullptr) reg().destroy(o, true);
        reg().processDeletion();
    }
}

TEST_F(SceneTree, SetParentKeepsWorldTransformAndRefusesLoops) {
    auto* a = new GameObject();
    auto* b = new GameObject();
    auto* bChild = new GameObject(b);
    a->setPos(10, 0, 0);
    a->rotate(0, 1, 0, 90);
    b->setPos(1, 2, 3);
    frame();
    // "a" is moved and turned, so b's local transform has to change for its world position to
    // remain (1, 2, 3).
    b->setParent(a);
    frame();
    expectNear(b->getWorldPos(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->getChildren(), std::vector<GameObject*>{b});
    EXPECT_FALSE(reg()._rootObjects.contains(b));
    testing::internal::CaptureStdout();
    // "bChild" sits below "b", which sits below "a", so this would close a ring without a root. It
    // must be refused with a message and change nothing.
    a->setParent(bChild);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("own descendant"), std::string::npos);
    EXPECT_EQ(a->getParent(), nullptr);
    b->setParent(b);  // itself: nothing changes
    EXPECT_EQ(b->getParent(), a);
}

TEST_F(SceneTree, TransformWrites) {
    auto* o = new GameObject();
    reg().registerAndStart();

    // The arguments are w, x, y, z. With x = 2 the diagonal is 1 - 2(y² + z²) = 1, then 1 - 2(x² +
    // z²) = 1 - 8 = -7, and the same for the last entry.
    o->setRotationQ(0, 2, 0, 0);  // not normalised: diag(1, -7, -7)
    glm::mat4 m = o->getLocalTransform();
    EXPECT_FLOAT_EQ(m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m[1][1], -7.0f);
    EXPECT_FLOAT_EQ(m[2][2], -7.0f);

    // The identity must replace the matrix above; any remainder of it would show here.
    o->setRotationQ(1, 0, 0, 0);
    EXPECT_EQ(glm::mat3(o->getLocalTransform()), glm::mat3(1.0f));

    o->rotate(0, 2, 0, 90);  // the axis is normalised
    // The factor turns degrees into radians. An axis of length 2 must give the same turn as this
    // one of length 1.
    glm::mat4 viaUnitAxis = glm::rotate(glm::mat4(1.0f), 90 * 0.017453292f, glm::vec3(0, 1, 0));
    for (int c = 0; c < 3; ++c) expectNear(glm::vec3(o->getLocalTransform()[c]), glm::vec3(viaUnitAxis[c]));

    o->setPos(0, 0, 0);
    frame();
    struct LookCase {
        glm::vec3 target;
        glm::vec3 forward;
    };
    // The last two targets lie straight above and below, where the view direction is parallel to
    // the y axis and a cross product with that axis is zero. Normalising it would give NaN, hence
    // the check for finite values.
    for (LookCase c : {LookCase{{0, 0, 5}, {0, 0, 1}}, LookCase{{3, 0, 0}, {1, 0, 0}}, LookCase{{0, 7, 0}, {0, 1, 0}},
                       LookCase{{0, -2, 0}, {0, -1, 0}}}) {
        o->lookAt(c.target.x, c.target.y, c.target.z);
        EXPECT_TRUE(finite(o->getWorldTransform()));
        expectNear(o->forward(), c.forward);
    }
    glm::mat4 before = o->getWorldTransform();
    // The direction to the target has zero length here, so there is nothing to normalise and the
    // matrix must stay exactly as it was.
    o->lookAt(0, 0, 0);  // its own position: orientation kept
    EXPECT_EQ(o->getWorldTransform(), before);
}

TEST_F(SceneTree, InactiveChildIsHiddenButKeepsUpdating) {
    auto* root = new GameObject();
    auto* child = new GameObject(root);
    root->addComponent(new RecordingComponent("root", &log));
    child->addComponent(new RecordingComponent("child", &log));
    reg().registerAndStart();
    child->setActive(false);
    root->setActive(false);
    log.clear();
    reg().walkRoots([](GameObject* o) { o->update(); });
    reg().walkRoots([](GameObject* o) { o->render(); });
    // Both objects are inactive: both still update, and neither draws.
    EXPECT_EQ(log, (std::vector<std::string>{"child.update", "root.update"}));
    child->setActive(true);
    log.clear();
    reg().walkRoots([](GameObject* o) { o->render(); });
    EXPECT_EQ(log, (std::vector<std::string>{"child.onRender"})) << "an inactive root is still walked";
}

TEST_F(SceneTree, RemovingAComponentDuringAWalkSkipsNothingAndFreesLater) {
    auto* o = new GameObject();
    RecordingComponent* second = nullptr;
    o->addComponent(new RecordingComponent("first", &log, [&](RecordingComponent&, const std::string& slot) {
        // Clearing "second" below makes the removal happen once. The slot is tested first, so
        // calls for other slots do not read the captured pointer.
        if (slot == "update" && second != nullptr) {
            o->removeComponent(second);
            second = nullptr;
        }
    }));
    second = new RecordingComponent("second", &log);
    o->addComponent(second);
    o->addComponent(new RecordingComponent("third", &log));
    reg().registerAndStart();
    log.clear();
    reg().walkRoots([](GameObject* x) { x->update(); });
    // The removed component gets onDestroy at once and no update, and the third one is not skipped
    // although the list changed during the walk. The destructor waits for the deletion phase.
    EXPECT_EQ(log, (std::vector<std::string>{"first.update", "second.onDestroy", "third.update"}));
    reg().processDeletion();
    EXPECT_EQ(log.back(), "second.~");
}

// Components whose every slot does something hostile to the tree: destroy themselves, their
// siblings and parents, re-parent, add and remove components, create objects. Many frames, under
// the sanitizers in CI: nothing may crash, leak or touch freed memory.
TEST_F(SceneTree, HostileCallbacksNeverBreakTheTree) {
    // A fixed seed makes the sequence of operations repeatable, so a failing run can be
    // reproduced.
    std::mt19937 rng(1234);
    std::vector<GameObject*> pool;
    std::function<void(RecordingComponent&, const std::string&)> hook;
    int operations = 0;
    // The pool may hold pointers to freed objects, so each one is checked with isLive before it is
    // used. The dead are dropped on the way, and null is returned when none are left.
    auto liveObject = [&]() -> GameObject* {
        std::vector<GameObject*> live;
        for (GameObject* o : pool)
            if (GameObject::isLive(o)) live.push_back(o);
        pool = live;
        if (live.empty()) return nullptr;
        return live[rng() % live.size()];
    };
    hook = [&](RecordingComponent& self, const std::string& slot) {
        // The destructor slot must do nothing, as the component is already being taken apart. Half
        // of the onDestroy calls go on and change the tree in the middle of a destruction.
        if (slot == "~" || (slot == "onDestroy" && rng() % 2)) return;
        ++operations;
        GameObject* owner = self._owner;
        GameObject* other = liveObject();
        switch (rng() % 9) {
            case 0:
                // Destroying an object that is new or already queued is only refused with a
                // message, so just registered ones are picked. The random bit chooses between hard
                // and soft destruction.
                if (owner && owner->_state == 1) reg().destroy(owner, rng() % 2);
                break;
            case 1:
                if (other && other->_state == 1) reg().destroy(other, rng() % 2);
                break;
            case 2:
                // Two times out of three the new parent is a random object, which may be the owner
                // itself or one of its descendants; setParent has to refuse those.
                if (owner && other) owner->setParent(rng() % 3 ? other : nullptr);
                break;
            case 3:
                // The added component carries the same hook, so it joins in with operations of its
                // own.
                if (other) other->addComponent(new RecordingComponent("x", nullptr, hook));
                break;
            case 4:
                if (owner) owner->removeComponent(&self);
                break;
            case 5:
                if (other) {
                    // Picks from a copy of the list. The choice can fall on the component whose
                    // callback is running now.
                    auto comps = other->getComponents();
                    if (!comps.empty()) other->removeComponent(comps[rng() % comps.size()]);
                }
                break;
            case 6:
                // New objects bring hooks that can create more objects, so the cap keeps the pool
                // from growing without bound.
                if (pool.size() < 200) {
                    auto* created = new GameObject(rng() % 2 ? other : nullptr);
                    created->addComponent(new RecordingComponent("n", nullptr, hook));
                    pool.push_back(created);
                }
                break;
            case 7:
                if (other) other->setActive(rng() % 2);
                break;
            default:
                if (other) other->setKeepOnSoftDestroy(rng() % 2);
                break;
        }
    };
    for (int i = 0; i < 30; ++i) {
        // Chains of three: 0 is a root, 1 hangs under 0, 2 under 1, and 3 is a root again.
        auto* o = new GameObject(pool.empty() || i % 3 == 0 ? nullptr : pool.back());
        o->addComponent(new RecordingComponent("s", nullptr, hook));
        pool.push_back(o);
    }
    for (int f = 0; f < 400; ++f) {
        frame();
        // Every 50th frame all roots are queued softly; the next frame then frees them while its
        // own callbacks go on changing the tree.
        if (f % 50 == 0) reg().destroyAllSoft();
        ASSERT_GE(reg()._allObjects.size(), reg()._rootObjects.size());
        liveObject();  // prunes the pool
        // The hooks keep destroying objects, so the pool is topped up; otherwise the later frames
        // would have little left to test.
        if (pool.size() < 10) {
            for (int i = 0; i < 10; ++i) {
                auto* o = new GameObject();
                o->addComponent(new RecordingComponent("r", nullptr, hook));
                pool.push_back(o);
            }
        }
    }
    // Every registered root is listed once and every registered child sits in its parent.
    auto roots = reg()._rootObjects.snapshot();
    for (GameObject* r : roots) EXPECT_EQ(std::count(roots.begin(), roots.end(), r), 1);
    // Each registered object must be reachable in exactly one way: once in its parent's children,
    // or as a listed root.
    for (GameObject* o : reg()._allObjects.snapshot()) {
        if (o->getParent() != nullptr) {
            auto siblings = o->getParent()->getChildren();
            EXPECT_EQ(std::count(siblings.begin(), siblings.end(), o), 1);
        } else {
            EXPECT_TRUE(reg()._rootObjects.contains(o));
        }
    }
    // Without this the test would pass even if the hooks had hardly been called.
    EXPECT_GT(operations, 5000) << "the hooks must actually have run";
    hook = nullptr;
}

}  // namespace
