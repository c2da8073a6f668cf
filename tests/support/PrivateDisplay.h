#pragma once
// An X server (Xvfb) of a test's own, so keys and mouse moves sent with xdotool reach only the
// test's window and no other test's window takes the focus.
#include <string>
#include <vector>

namespace orv::test {

class PrivateDisplay {
public:
    // Starts on a display number nobody else uses, with one screen of `screen` (Xvfb's
    // WIDTHxHEIGHTxDEPTH) and any further Xvfb arguments (for example "-extension", "GLX").
    explicit PrivateDisplay(const std::string& screen = "1280x1280x24", const std::vector<std::string>& arguments = {});
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool ok() const { return _pid > 0; }
    // ":N", for DISPLAY.
    const std::string& name() const { return _name; }

private:
    int _pid = -1;
    std::string _name;
};

// What a shell command prints on standard output, without the trailing line ends and spaces
// (xdotool's answers about the test's display).
std::string capture(const std::string& command);

}  // namespace orv::test
