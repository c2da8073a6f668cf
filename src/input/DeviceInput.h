#pragma once
// Every read the frame loop makes of the clock, the window and the input devices passes through
// here, so a run can be recorded and replayed exactly: while recording, each value read is also
// written to the recording; while replaying, the recorded values are returned instead of the
// devices' (see InputTape.h for the file). Without either, each function is the plain device read.
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <array>
#include <cstdint>
#include <string>

#include "input/PadDevice.h"

namespace sf {
class Window;
}

namespace orv::devices {

enum class Mode { Live, Record, Replay };
Mode mode();

// Opens FILE for writing; false with a reason when it cannot be created.
bool startRecording(const std::string& path, std::string& error);
// Reads and checks the whole recording; false with a reason when it is unusable. With `fast` the
// frames run back to back instead of at their recorded pace.
bool startReplay(const std::string& path, bool fast, std::string& error);
// Writes the last frame and the end marker of a recording (nothing otherwise).
void finish();
// The frame begun by the last frameClock has made its last read: a recording writes it to the
// file now. Without this call it is written when the next frame starts.
void frameEnded();

// The engine clock in microseconds, read at the start of a frame. Also where a frame of the
// recording begins. In a replay it is the sum of the recorded frame times; false when the
// recording has no frame left.
bool frameClock(uint32_t& micros);
// Whether the frame that just began is drawn and presented. Always, except in a fast replay:
// there every frame's logic runs as recorded, but after a drawn frame the frames that follow for
// 20 times its cost (at least a quarter of a second of real time) are not drawn.
bool framePresents();
// The engine clock in microseconds as scripts read it.
uint32_t clockMicros();

// The next window event for the frame loop. In a replay, events of the real window pass except
// resizes (so the window can still be closed and the overlay used); the recorded close requests
// and resizes follow them.
bool nextEvent(sf::Window& window, sf::Event& event);
// Whether the game reads input: the window has the keyboard focus (asked once per frame by the
// caller) and no overlay holds the input. When it does, the frame's samplings begin.
bool gameHasFocus(bool windowFocused);
// Whether a frame since the last call found the window focused and the overlay holding the input
// (the pointer roamed meanwhile, unseen by the game); true once, then false until it happens again.
bool overlayReleasedInput();
// Whether the window has the keyboard focus (what scripts ask; the inspector does not matter).
bool windowFocus(const sf::Window& window);
// Set by the inspector while its window takes the keyboard and mouse.
void setOverlayHoldsInput(bool holds);

// The keys (entry k: SFML key code k) and the mouse buttons (0 left, 1 right) as the game samples
// them, read together (one question on X11). A recording stores the keys, then the buttons.
void keysAndButtons(std::array<bool, 101>& keys, std::array<bool, 2>& buttons);
// The game controllers as the game samples them, once per fixed step (see PadDevice.h). A
// recording of the format before the pads were read replays without any pad.
void gamepads(PadReadings& pads);
// The pointer's desktop position; with windowPos, then the window's position too (one pointer
// query answers both, see PointerQuery.h).
sf::Vector2i mousePosition(const sf::Window& window, sf::Vector2i* windowPos = nullptr);
sf::Vector2i windowPosition(const sf::Window& window);
sf::Vector2u windowSize(const sf::Window& window);
// Puts the cursor at `position` (the mouse lock); `current` is where the reading of this frame
// found it. A replay leaves the real cursor alone. True when the real cursor is there now.
bool moveMouse(sf::Vector2i position, sf::Vector2i current);

}  // namespace orv::devices
