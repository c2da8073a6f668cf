#pragma once
// Short presses between two samplings. Keys and buttons are sampled by polling the devices once
// per fixed step, and a frame can hold no step at all: at a few frames per second a quick tap goes
// down and up between two samplings, and polling alone never sees it. The window's press events
// are noted here as the frame loop reads them, and a key or button pressed since the last sampling
// that was up at that sampling is latched: it is down at the next sampling and stays held through
// every sampling of that frame, and the first sampling of the next frame lets it go (up, unless
// polling finds it still down). So a tap shorter than a frame is seen by the frame's "update" as
// well as by its fixed steps, however many steps the frame runs. Keys held across frames are what
// polling finds, as before.
//
// What these functions return is what the game takes as the device state; a recording stores
// that, so a replay gives the same samplings without any events.
#include <SFML/Window/Event.hpp>
#include <array>

namespace orv::devices {

// A key or mouse button press read from the window (other events are ignored).
void notePress(const sf::Event& event);
// A frame begins (after its events, before its fixed steps): the next sampling is its first.
void frameBegins();
// The keyboard as the game samples it: the polled state, plus every key latched by a press, less
// the keys the tools keep for themselves.
std::array<bool, 101> sampledKeys(const std::array<bool, 101>& polled);
// The same for the left (0) and right (1) mouse buttons.
std::array<bool, 2> sampledButtons(const std::array<bool, 2>& polled);
// Forgets the presses noted so far: the game is not reading input (no focus, or an overlay has it).
void dropPresses();
// A key the tools keep for themselves (the inspector's F1): never reported to the game.
void reserveKey(int code);

}  // namespace orv::devices
