#include "Game.h"

#include <GL/glew.h>

#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <iostream>
#include <memory>

#include "DisplayCheck.h"
#include "EndRequests.h"
#include "ErrorStrip.h"
#include "input/DeviceInput.h"
#include "input/PointerQuery.h"
#include "tools/ImGuiSfml.h"
#include "tools/Inspector.h"
#include "tools/Profiler.h"
#include "tools/ScriptWatcher.h"
#include "FrameTimer.h"
#include "Gamepad.h"
#include "Input.h"
#include "ScreenDrawables.h"
#include "Settings.h"
#include "Time.h"
#include "WindowPlacement.h"
#include "components/CameraComponent.h"
#include "lua/ScriptCallbacks.h"
#include "components/LuaComponent.h"
#include "components/TextComponent.h"
#include "core/AudioDevice.h"
#include "core/DefaultFont.h"
#include "core/GraphicsDriver.h"
#include "core/PhysicsWorld.h"
#include "core/RenderScale.h"
#include "core/RenderState.h"
#include "ScreenDrawables.h"

namespace orv {

namespace {

// The single Game. Owned here, never destroyed before process exit (nothing tears it down).
Game* theGame = nullptr;

// Timing state of the frame loop. Its first stamp is 0, the moment the engine clock started
// during static initialisation (reading the clock here could run before the clock exists).
FrameTimer timer;

// The window title as last set (the fixed steps set it; it is sent only when it changes).
std::string shownTitle;

sf::VideoMode windowMode() {
    if (getSettingInt("fullscreen") != 0) {
        sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        return sf::VideoMode(desktop.width + 1, desktop.height, 32);
    }
    // A non-positive size cannot open a window; fall back to the default size.
    int width = getSettingInt("width"), height = getSettingInt("height");
    if (width <= 0 || height <= 0) {
        std::cout << "Window size " << width << " x " << height << " is not usable, opening 1280 x 720" << std::endl;
        width = 1280;
        height = 720;
    }
    return sf::VideoMode(static_cast<unsigned>(width), static_cast<unsigned>(height), 32);
}

// The render scale is configured before the window opens: on a software rasteriser it decides
// the window's multisampling (see windowAntialiasing).
sf::ContextSettings contextSettings() {
    configureRenderScale(probeSoftwareRasteriser);
    return sf::ContextSettings(24, 8, windowAntialiasing(3), 4, 6, sf::ContextSettings::Default, false);
}

void printContextInfo() {
    std::cout << "Initializing GLEW..." << std::endl;
    GLenum status = glewInit();
    std::cout << "Initialized GLEW, status (1 == OK, 0 == FAILED):" << (status == GLEW_OK ? "1" : "0") << "\n" << std::endl;
    std::cout << "Context info:" << std::endl;
    std::cout << "----------------------------------" << std::endl;
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s != nullptr ? reinterpret_cast<const char*>(s) : "";
    };
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    std::printf("GL Vendor : %s\n", text(GL_VENDOR));
    std::printf("GL Renderer : %s\n", text(GL_RENDERER));
    std::printf("GL Version (string) : %s\n", text(GL_VERSION));
    std::printf("GL Version (integer) : %d.%d\n", major, minor);
    std::printf("GLSL Version : %s\n", text(GL_SHADING_LANGUAGE_VERSION));
    std::cout << "----------------------------------" << "\n" << std::endl;
}

}  // namespace

Game& Game::instance() {
    if (theGame == nullptr) {
        // A window the X server refuses ends start-up with a line saying why (see DisplayCheck.h).
        DisplayCheck::WindowCreationWatch watch;
        theGame = new Game();
    }
    return *theGame;
}

Game* Game::existing() { return theGame; }

Game::Game()
    : sf::RenderWindow(windowMode(), sf::String(getSetting("windowname"), std::locale()),
                       getSettingInt("fullscreen") != 0 ? sf::Style::None : sf::Style::Default, contextSettings()) {
    // Set before anything below constructs components or objects through instance().
    theGame = this;
    DisplayCheck::requireUsableContext(*this);
    placeWindow(*this);
    printContextInfo();
    reportGraphicsDriver();
    applyDefaultGLState();
    initAudio();
    createLightsBuffer();
    createPhysicsWorld();
    setVerticalSyncEnabled(getSettingInt("vsync") != 0);
    // Its destruction by another client, or the display's loss, ends the run like a close request.
    EndRequests::watchWindow(getSystemHandle());
    sf::Vector2u size = getSize();
    ImGuiSfml::init(*this, sf::Vector2f(static_cast<float>(size.x), static_cast<float>(size.y)));
}

Game::~Game() {
    if (theGame == this) theGame = nullptr;
}

void Game::run() {
    if (_running) return;
    _running = true;

    // The font is loaded before any script runs, so that a text measured by the scene's "init"
    // (or at its start) has the size it will be drawn at, as it has later in the run. What the
    // loading had to say is written where the font has always been reported: after "init".
    const FontReport fontReport = loadDefaultFontQuietly(defaultFont);

    auto* loader = new GameObject(nullptr);
    loader->addComponent(new LuaComponent("../scene.lua"));
    frame();
    // The loader may already be gone if the window closed during the first frame.
    if (GameObject::isLive(loader)) {
        if (auto* scene = loader->getComponent<LuaComponent>()) {
            scene->callGlobal(callbacks::kInit);
            // Nothing to play: the window says so and Esc ends the run (see ErrorStrip.h).
            ErrorStrip::setSceneFailed(scene->script().chunkFailed() || scene->script().lastCallFailed());
        }
        destroy(loader, true);
    }
    reportDefaultFont(fontReport);
    // The first frame's reads include those of "init"; each frame goes to a recording as it ends.
    devices::frameEnded();

    while (_running && isOpen()) {
        frame();
        devices::frameEnded();
    }
}

void Game::handleEvents(bool& closed) {
    sf::Event event;
    while (devices::nextEvent(*this, event)) {
        setActive(true);
        ImGuiSfml::processEvent(event);
        Inspector::handleEvent(event);
        // After a script error a key may end the run; it ends as a closed window does (exit code
        // 0). A recording notes no close for it: its replay ends where the recorded frames do.
        std::string endLine;
        const bool keyEnds = ErrorStrip::endsRun(event, endLine);
        if (keyEnds) std::cout << endLine << std::endl;
        if (event.type == sf::Event::Closed || keyEnds) {
            close();
            ImGuiSfml::shutdown();
            closed = true;
            return;
        }
        if (event.type == sf::Event::Resized) {
            unsigned w = event.size.width, h = event.size.height;
            std::cout << "Video mode changed to " << w << " - " << h << std::endl;
            // A zero height has no aspect ratio: keep the previous projection until it is usable.
            if (mainCamera != nullptr && h != 0)
                mainCamera->setProjection(static_cast<float>(getSettingInt("fov")),
                                          static_cast<float>(w) / static_cast<float>(h), 0.1f, 1000.0f);
            glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
            setSetting("width", std::to_string(w));
            setSetting("height", std::to_string(h));
        }
    }
}

void Game::frame() {
    // 1. Timing.
    uint32_t now = 0;
    // A replay whose recording has no frame left ends the game.
    if (!devices::frameClock(now)) return stopRunning();
    FrameTimer::Frame timing = timer.beginFrame(now, fixedStepCount);
    deltaTime = timing.deltaTime;
    noteFrameTime(deltaTime);
    Registry& reg = registry();

    // Whether this frame's pixels are drawn and shown: always, except in a fast replay, where
    // the logic of every frame runs but only a few frames are drawn.
    const bool pixels = devices::framePresents();

    // 2. Registration and start.
    {
        profiler::Scope span(profiler::Span::Registration);
        reg.registerAndStart();
    }
    {
        profiler::Scope span(profiler::Span::Reload);
        ScriptWatcher::reloadChanged();
    }

    // 3. Triangles of the previous frame, for the title.
    int32_t titleTriangles = triangleCount;
    triangleCount = 0;

    // 4. Events.
    bool closed = false;
    {
        profiler::Scope span(profiler::Span::Events);
        handleEvents(closed);
    }
    if (closed) return;

    // The keyboard focus, asked once per frame: each question is a round trip to the display
    // server, and the fixed steps, the mouse sampling and the overlay of one frame follow each
    // other within the same instant. The same round trip brings the pointer the mouse sampling
    // reads and the keys and buttons of the first fixed step (see PointerQuery.h).
    const bool focused = devices::windowFocusWithInput(*this);
    const bool gameFocused = devices::gameHasFocus(focused);

    // 5. Fixed steps.
    for (int32_t step = 0; step < timing.steps; ++step) {
        ++fixedStepCount;
        if (gameFocused) {
            profiler::Scope span(profiler::Span::Input);
            sampleInput();
            sampleGamepads();
        }
        {
            profiler::Scope span(profiler::Span::Physics);
            stepPhysics(timeScale * kFixedStep);
        }
        {
            profiler::Scope span(profiler::Span::FixedUpdate);
            reg.fixedUpdateAll();
            reg.processDeletion();
        }
        std::string title = getSetting("windowname") + " FPS: " +
                            std::to_string(timer.fps()) +
                            " Triangles: " + std::to_string(titleTriangles);
        // Setting the title is a request to the display server; the same title again shows nothing new.
        if (title != shownTitle) {
            setTitle(sf::String(title, std::locale()));
            shownTitle = std::move(title);
        }
    }

    // 6. Per-frame update.
    std::optional<sf::Vector2i> pointer;
    if (gameFocused) {
        profiler::Scope span(profiler::Span::Input);
        pointer = sampleMouse(*this);
    }
    {
        profiler::Scope span(profiler::Span::Update);
        reg.updateAll();
    }

    // 7. Render pass, 8. deletion phase.
    {
        profiler::Scope span(profiler::Span::Render);
        renderScene(pixels);
        reg.processDeletion();
    }

    // 9. Registry check.
    if (!(reg._allObjects.size() >= reg._rootObjects.size())) {
        std::cerr << "Assertion failed: _allObjects.size() >= _rootObjects.size()" << std::endl;
        std::abort();
    }

    // A fast replay's frame without pixels ends here: the overlay, the text and presenting only
    // make pixels.
    if (!pixels) return profiler::endFrame();

    // 10. Overlay frame: the inspector's widgets are made now and drawn after the texts.
    const bool overlay = ImGuiSfml::initialized();
    if (overlay) {
        profiler::Scope span(profiler::Span::Overlay);
        ImGuiSfml::update(*this, sf::microseconds(static_cast<sf::Int64>(deltaTime * 1000000.0)), focused, pointer,
                          Inspector::visible());
        Inspector::draw(timing.steps);
    }
    setActive(true);
    resetGLStates();

    // 11. Screen-space drawables. A text made in this frame is placed now, as its start will.
    {
        profiler::Scope span(profiler::Span::Text);
        TextComponent::placeUnstarted(reg);
        for (const sf::Drawable* drawable : screenDrawables) draw(*drawable, sf::RenderStates::Default);
        // Over the game's texts, under the inspector.
        ErrorStrip::draw(*this);
    }

    // The overlay goes over everything else, the texts included: a game's title or score never
    // hides a part of the inspector. (Drawing the texts over the overlay, as the frame once did,
    // put them on top of the inspector's window.)
    if (overlay) {
        profiler::Scope span(profiler::Span::Overlay);
        ImGuiSfml::render(*this);
    }

    // 12. Present, 13. default state for the next render pass.
    {
        profiler::Scope span(profiler::Span::Present);
        display();
        applyDefaultGLState();
    }
    profiler::endFrame();
}

}  // namespace orv
