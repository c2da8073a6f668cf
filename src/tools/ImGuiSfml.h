#pragma once
// Our small SFML binding for Dear ImGui: feeds it the window's events, size, time and mouse, and
// draws its frames with the fixed-function OpenGL backend.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <optional>

namespace orv::ImGuiSfml {

void init(sf::RenderWindow& window, sf::Vector2f displaySize);
void processEvent(const sf::Event& event);
// Starts a Dear ImGui frame: display size, delta time, mouse state, cursor visibility and shape.
// `focused`: whether the window has the keyboard focus (the mouse is read only then).
// `pointer`: where the pointer is inside the window when the caller already knows it (the mouse
// sampling has just put it there); otherwise it is asked from the window system.
// `windowShown`: whether a Dear ImGui window is shown in this frame. Until one has been shown in
// the run, only the first frame is made: the others only set the cursor's visibility, and events
// are not fed (nothing could show what they change).
void update(sf::RenderWindow& window, sf::Time dt, bool focused, std::optional<sf::Vector2i> pointer,
            bool windowShown);
// Renders the Dear ImGui frame and draws its draw data into the target's GL context, between
// the target's pushGLStates and popGLStates. A frame with nothing to draw (no window shown)
// touches no GL state: the push and pop around it would only restore what they saved.
void render(sf::RenderTarget& target);
// Clears the current window and the Dear ImGui context.
void shutdown();
bool initialized();

}  // namespace orv::ImGuiSfml
