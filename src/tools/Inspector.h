#pragma once
// The inspector: a Dear ImGui window over the game with the object tree, the selected object's
// transform (editable), frame times, the active lights and the last Lua errors. It is part of a
// run only when asked for (--inspect): then it opens at start and F1 hides and shows it, and F1
// never reaches the game. Without --inspect nothing of it runs and F1 is the game's like any key.
// Hidden, it draws nothing and the game has the keyboard and the mouse.
#include <SFML/Window/Event.hpp>
#include <cstdint>

namespace orv::Inspector {

// Showing it makes it part of the run; hiding it before that does nothing.
void setVisible(bool visible);
bool visible();
// F1 shows or hides it (in a run that has it).
void handleEvent(const sf::Event& event);
// Called by the frame loop inside the overlay frame: notes the frame's time and fixed steps and,
// when visible, submits the window.
void draw(int32_t fixedSteps);

}  // namespace orv::Inspector
