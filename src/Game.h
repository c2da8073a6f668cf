#pragma once
// The engine's single object: the window with its GL context, the object registry and the frame loop.
#include <SFML/Graphics/RenderWindow.hpp>
#include <string>

#include "GameObject.h"
#include "Registry.h"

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
    // The render pass: clears and draws every camera's view. Without pixels (the frames a fast
    // replay does not show) it runs only the logic: the cameras' matrices, the lights and the
    // render walk with every component's onRender (scripts' "onrender" among them), but nothing
    // is cleared or drawn.
    void renderScene(bool pixels = true);

    // The registry the frame loop drives (process-wide, see Registry.h).
    Registry& registry() { return Registry::instance(); }
    void destroy(GameObject* object, bool hard) { registry().destroy(object, hard); }
    GameObject* findObject(const std::string& name) const { return Registry::instance().findObject(name); }

    void stopRunning() { _running = false; }
    bool isRunning() const { return _running; }

    bool _running = false;

private:
    Game();
    void handleEvents(bool& closed);
};

}  // namespace orv
