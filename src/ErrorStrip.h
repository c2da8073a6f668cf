#pragma once
// The script error a player sees. Every error block the engine prints to the console (a file that
// does not load, top-level code or a callback that raises) also shows in the window, as a strip
// across the top of it: the latest error with its file, line, message and the callback it came
// from, and how many times it happened. Someone who does not watch a terminal still learns why
// the game stands still, and how to leave it:
//   - while the scene script has failed (its file did not load or its "init" raised), there is
//     nothing to play: the strip says so, and Esc ends the run as closing the window does;
//   - once any script has failed, Ctrl+Shift+Q ends the run the same way. Games use Esc (a pause
//     menu), Q and the modifiers on their own, but not the three together.
// The strip is drawn over the screen texts and under the inspector, its text sized from the
// window's height. The setting "showErrors" (default on) turns it off for a finished game that
// prefers silence; see draw() for what still shows then.
#include <SFML/Window/Event.hpp>
#include <string>

namespace sf {
class RenderTarget;
}

namespace orv::ErrorStrip {

// The key combination that ends the run after a script error, as the strip names it.
inline constexpr const char* kEndKeysName = "Ctrl+Shift+Q";

// Whether the scene script has failed: set once its "init" has run (at start and at each reload
// of the scene).
void setSceneFailed(bool failed);
bool sceneFailed();
// The errors noted so far are no longer shown (a script or the scene reloaded without error);
// errors noted from now on are.
void dismiss();
// Whether a script error is shown (or would be, with "showErrors" off), or the scene has failed:
// then the keys above end the run.
bool active();
// Whether the window event is the key that ends the run now, with the console line saying so.
bool endsRun(const sf::Event& event, std::string& line);
// Whether the setting "showErrors" lets the strip show (true unless it is false, 0, "false",
// "off" or "no").
bool enabledBySettings();
// Draws the strip over whatever the target holds, in the target's own pixels whatever its view.
void draw(sf::RenderTarget& target);

}  // namespace orv::ErrorStrip
