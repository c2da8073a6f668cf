#include "tools/ImGuiSfml.h"

#include <GL/glew.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>

#include <SFML/Window/Mouse.hpp>

#include "Input.h"

namespace orv::ImGuiSfml {

namespace {

sf::RenderWindow* currentWindow = nullptr;
bool frameStarted = false;
// Whether a Dear ImGui window has been shown in this run, and whether a frame was ever made.
bool windowShownOnce = false;
bool frameMadeOnce = false;

// Until a window is shown, Dear ImGui has nothing to draw and nothing it notes (input, time) can
// ever be seen. It still makes the run's first frame, which creates its font texture at the same
// point of every run; after that it sits idle until a window is shown. In a run without the
// inspector that is the whole run; with it, the inspector opens at start, so no frame is skipped.
bool idle() { return frameMadeOnce && !windowShownOnce; }

// The cursor's visibility and shape follow Dear ImGui's wish every frame, except that a cursor
// hidden by the mouse lock stays hidden (otherwise the lock could never hide it).
void followCursorWish(sf::RenderWindow& window, const ImGuiIO& io) {
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
    ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    setCursorVisible(window, !cursorHiddenByLock && !io.MouseDrawCursor && cursor != ImGuiMouseCursor_None);
}

}  // namespace

bool initialized() { return currentWindow != nullptr; }

void init(sf::RenderWindow& window, sf::Vector2f displaySize) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.DisplaySize = ImVec2(displaySize.x, displaySize.y);
    io.BackendPlatformName = "orv-sfml";
    ImGui_ImplOpenGL2_Init();
    currentWindow = &window;
}

void processEvent(const sf::Event& event) {
    // Idle, nothing would take what is fed (typed characters would pile up).
    if (!initialized() || idle()) return;
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case sf::Event::MouseMoved:
            io.MousePos = ImVec2(static_cast<float>(event.mouseMove.x), static_cast<float>(event.mouseMove.y));
            break;
        case sf::Event::MouseButtonPressed:
        case sf::Event::MouseButtonReleased: {
            int button = event.mouseButton.button;
            if (button >= 0 && button < ImGuiMouseButton_COUNT)
                io.MouseDown[button] = event.type == sf::Event::MouseButtonPressed;
            break;
        }
        case sf::Event::MouseWheelScrolled:
            if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel)
                io.MouseWheel += event.mouseWheelScroll.delta;
            else
                io.MouseWheelH += event.mouseWheelScroll.delta;
            break;
        case sf::Event::TextEntered:
            if (event.text.unicode >= ' ' && event.text.unicode != 127) io.AddInputCharacter(event.text.unicode);
            break;
        case sf::Event::GainedFocus:
        case sf::Event::LostFocus:
            io.AddFocusEvent(event.type == sf::Event::GainedFocus);
            break;
        case sf::Event::Resized:
            io.DisplaySize = ImVec2(static_cast<float>(event.size.width), static_cast<float>(event.size.height));
            break;
        default:
            break;
    }
}

void update(sf::RenderWindow& window, sf::Time dt, bool focused, std::optional<sf::Vector2i> pointer, bool windowShown) {
    if (!initialized()) return;
    ImGuiIO& io = ImGui::GetIO();
    windowShownOnce = windowShownOnce || windowShown;
    if (idle()) {
        // Its wish is what the last frame left (no window: the arrow), as in a frame made now.
        followCursorWish(window, io);
        return;
    }
    sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    // Dear ImGui asserts on a non-positive delta; a frame can take less than a microsecond.
    float seconds = dt.asSeconds();
    io.DeltaTime = seconds > 0.0f ? seconds : 1e-6f;
    if (focused) {
        sf::Vector2i mouse = pointer ? *pointer : sf::Mouse::getPosition(window);
        io.MousePos = ImVec2(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    }
    followCursorWish(window, io);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    frameStarted = true;
    frameMadeOnce = true;
}

void render(sf::RenderTarget& target) {
    if (!initialized() || !frameStarted) return;
    ImGui::Render();
    frameStarted = false;
    ImDrawData* drawData = ImGui::GetDrawData();
    if (drawData == nullptr || drawData->CmdListsCount == 0) return;
    target.pushGLStates();
    // The fixed-function backend hands its vertices and indices over as client memory. A buffer
    // left bound by the render pass (a mesh's index buffer stays bound after its draw) would turn
    // those pointers into offsets into that buffer, and the overlay would draw nothing visible.
    // No program either: fixed-function drawing needs program 0. (The pop below restores the
    // buffer bindings: they belong to the client state the push saved.)
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUseProgram(0);
    ImGui_ImplOpenGL2_RenderDrawData(drawData);
    target.popGLStates();
}

void shutdown() {
    if (!initialized()) return;
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    currentWindow = nullptr;
    frameStarted = false;
    windowShownOnce = false;
    frameMadeOnce = false;
}

}  // namespace orv::ImGuiSfml
