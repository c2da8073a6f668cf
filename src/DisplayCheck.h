#pragma once
// Whether the engine can open its window: the display (on Linux the X display named by DISPLAY,
// see platform/DisplayServer.h), and an OpenGL context on it. Each problem is one line on standard error that says what to do, and start-up ends with
// exit code 2, where SFML would abort ("Failed to open X11 display"), crash (a server without
// GLX) or wait forever for a window the X server refused to create (a 16-bit screen).
#include <string>

namespace sf {
class Window;
}

namespace orv::DisplayCheck {

// Start-up ended by the display or the context exits with this code (as command-line mistakes do).
constexpr int kExitCode = 2;

// The display as the user named it: DISPLAY, or "" when it is not set (on Windows the desktop).
std::string displayName();

// What keeps the display from serving the window, or "" when nothing does: DISPLAY unset or not a
// display name, no X server accepting the connection, a server of this machine that refused it
// (its authorization: the line names XAUTHORITY), no such screen, or a server without OpenGL
// (GLX); nothing on Windows. The text follows "orv: " on the line. Its connection to a usable display stays open
// until the window is made (the end of the WindowCreationWatch around it).
std::string displayProblem();

// What is wrong with the OpenGL context a window was given, or "": none that can be made
// current, or a version older than the engine needs (3.1: the lights block is a uniform buffer).
std::string contextProblem(const std::string& display, bool current, unsigned major, unsigned minor);

// The wording of a problem with the context on `display`, saying `why`.
std::string cannotCreateContext(const std::string& display, const std::string& why);

// Ends start-up when the window's context is unusable (contextProblem); leaves it current.
void requireUsableContext(sf::Window& window);

// While one lives, an X error on the creation of a window ends the process with a line saying
// why (on Linux; Windows refuses a window at once): SFML creates the window without waiting for the answer and then
// waits for it to appear, which a refused window never does. Other X errors go to the handler
// that was set before. Only one at a time. Its end closes displayProblem's connection.
class WindowCreationWatch {
public:
    WindowCreationWatch();
    ~WindowCreationWatch();
    WindowCreationWatch(const WindowCreationWatch&) = delete;
    WindowCreationWatch& operator=(const WindowCreationWatch&) = delete;
};

// Writes "orv: " + problem on standard error and ends the process with kExitCode at once,
// without exit()'s clean-up (start-up is half done; this also runs inside Xlib's error handler).
[[noreturn]] void fail(const std::string& problem);

}  // namespace orv::DisplayCheck
