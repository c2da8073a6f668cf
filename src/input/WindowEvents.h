#pragma once
// The window's next event, without SFML's device scan when the display server has sent nothing.
//
// SFML looks for new events whenever its own queue is empty, and each time it first scans the
// joysticks (a check of the device monitor per joystick slot) before it reads the display
// connection. A frame drains the queue, so its last question always finds it empty: one scan in
// every frame, also in the frames that get no event at all. The engine reads no joystick, so when
// SFML's queue is known to be empty (the last question got no event) and the display connection
// holds no event either, there is nothing to ask SFML for. Any window event the server sends
// is in that connection, so none is missed; joystick events are only made at the next question.
#include <SFML/Window/Event.hpp>

namespace sf {
class Window;
}

namespace orv {

// As window.pollEvent(event), for the game's one window. Every question the frame loop asks of
// its events goes through here, so that what is known about SFML's queue stays true.
bool pollWindowEvent(sf::Window& window, sf::Event& event);

}  // namespace orv
