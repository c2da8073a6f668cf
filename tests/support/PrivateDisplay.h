#pragma once
// An X server (Xvfb) of a test's own, so keys and mouse moves sent with xdotool reach only the
// test's window and no other test's window takes the focus.
#include <string>

namespace orv::test {

class PrivateDisplay {
public:
    // Takes the first free display number from `firstNumber` on (tests that run at the same time
    // start from different numbers).
    explicit PrivateDisplay(int firstNumber = 150);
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

}  // namespace orv::test
