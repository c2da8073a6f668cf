#include "DisplayCheck.h"

#include <SFML/Window/Window.hpp>
#include <cstdlib>
#include <iostream>

#include "platform/DisplayServer.h"

namespace orv::DisplayCheck {

namespace {

// The oldest OpenGL the engine runs on: the lights block is a uniform buffer (3.1).
constexpr unsigned kNeededMajor = 3, kNeededMinor = 1;

}  // namespace

std::string displayName() { return platform::displayName(); }

std::string displayProblem() { return platform::displayServerProblem(); }

std::string cannotCreateContext(const std::string& display, const std::string& why) {
    return "cannot create an OpenGL context on the display \"" + display + "\": " + why;
}

std::string contextProblem(const std::string& display, bool current, unsigned major, unsigned minor) {
    if (!current)
        return cannotCreateContext(display, "the driver gave the window no context that works; check the OpenGL "
                                            "driver (glxinfo shows what it offers) or use another display");
    if (major < kNeededMajor || (major == kNeededMajor && minor < kNeededMinor))
        return cannotCreateContext(display, "the driver offers OpenGL " + std::to_string(major) + "." +
                                                std::to_string(minor) + " and orv needs " +
                                                std::to_string(kNeededMajor) + "." + std::to_string(kNeededMinor) +
                                                " or newer; update the OpenGL driver or use another display");
    return "";
}

void requireUsableContext(sf::Window& window) {
    bool current = window.setActive(true);
    sf::ContextSettings settings = window.getSettings();
    std::string problem = contextProblem(displayName(), current, settings.majorVersion, settings.minorVersion);
    if (!problem.empty()) fail(problem);
}

WindowCreationWatch::WindowCreationWatch() { platform::beginWindowCreationWatch(); }

WindowCreationWatch::~WindowCreationWatch() { platform::endWindowCreationWatch(); }

void fail(const std::string& problem) {
    std::cout.flush();
    std::cerr << "orv: " << problem << std::endl;
    // Half way through start-up nothing is worth tearing down, and exit()'s clean-up would run
    // SFML's and the driver's on a window that is not whole (and count it all as leaks in a
    // sanitized build).
    std::_Exit(kExitCode);
}

}  // namespace orv::DisplayCheck
