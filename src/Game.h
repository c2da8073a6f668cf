#pragma once
// The engine's single object: the window with its GL context, the object registry and the frame loop.
#include <SFML/Graphics/RenderWindow.hpp>
#include <string>

#include "GameObject.h"
#include "StaticBehaviour.h"
#include "WalkableList.h"

namespace orv {

class Game : public sf::RenderWindow {
public:
    // The single instance; the first call constructs it (opens the window, sets up the devices).
    static Game& instance();
    // The instance if it has been constructed, else null (for code that may run at process exit).
    static Game* existing();

    ~Game() override;

    // Starts the scene ("lua/scene.lua") and loops over frame() until the window closes or a
    // script ends the game. A second call while running returns at once.
    void run();
    // One iteration of the main loop.
    void frame();
    // The render pass: clears and draws every camera's view.
    void renderScene();

    // Registry.
    void requestRegistration(GameObject* object);
    void registerAndStart();
    void destroy(GameObject* object, bool hard);
    void processDeletion();
    GameObject* findObject(const std::string& name) const;
    // Destroys every root object in the soft mode (script "deleteAll" and "exitGame").
    void destroyAllSoft();
    void stopRunning() { _running = false; }
    bool isRunning() const { return _running; }

    // List bookkeeping of GameObject::setParent (the new parent is never the object itself).
    void moveForParentChange(GameObject* object, GameObject* newParent);
    // Takes a removed component out of every list and frees it at the next deletion phase.
    void retireComponent(StaticBehaviour* component);
    // Traversal bookkeeping: true the first time an object is reached in the current walk.
    bool visitOnce(unsigned& stamp) {
        if (stamp == _traversalStamp) return false;
        stamp = _traversalStamp;
        return true;
    }
    // Starts a new walk over the root objects and calls fn on each.
    template <typename Fn>
    void walkRoots(Fn&& fn) {
        ++_traversalStamp;
        _rootObjects.walk(fn);
    }

    bool _running = false;
    bool _processingDeletion = false;
    WalkableList<GameObject> _allObjects;
    WalkableList<StaticBehaviour> _unstartedComponents;
    WalkableList<GameObject> _rootObjects;
    WalkableList<GameObject> _newObjects;
    WalkableList<GameObject> _deletionQueue;

private:
    Game();
    void handleEvents(bool& closed);
    void freeRetiredComponents();

    std::vector<StaticBehaviour*> _retiredComponents;
    unsigned _traversalStamp = 0;
};

}  // namespace orv
