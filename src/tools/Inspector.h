#pragma once
// The inspector: a Dear ImGui window over the game with the object tree, the selected object's
// transform (editable), frame times, the active lights and the last Lua errors. Hidden unless
// opened (--inspect, or F1 at any time); hidden, it draws nothing and reads nothing.
#include <SFML/Window/Event.hpp>
#include <cstdint>

namespace orv::Inspector {

void setVisible(bool visible);
bool visible();
// F1 shows or hides it.
void handleEvent(const sf::Event& event);
// Called by the frame loop inside the overlay frame: notes the frame's time and fixed steps and,
// when visible, submits the window.
void draw(int32_t fixedSteps);

}  // namespace orv::Inspector
