#pragma once
// Pictures of the engine's window taken from the X server while the engine runs, for end-to-end
// pixel checks.
//
// The scene script and the test meet through files in the game folder: a script calls
// `screenshot(name)` (Lua source from screenshotLua()); that writes "<name>.shot" and holds the
// engine inside the call until the test has taken the picture and written "<name>.taken". The
// window then shows the last presented frame, that is the frame before the one whose callback
// made the call: call it one frame after the picture you want was set up.
//
//   GameFolder game;
//   game.settings("windowname = \"" + name + "\"");
//   game.component("driver.lua", screenshotLua() + "... screenshot('scene') ...");
//   auto running = game.start(20);
//   Screenshot shot = takeRequestedShot(game.path(), "scene", name);
//   auto run = running.get();
#include <SFML/Graphics/Color.hpp>
#include <algorithm>
#include <string>
#include <vector>

namespace orv::test {

struct Screenshot {
    unsigned width = 0, height = 0;
    std::vector<sf::Color> pixels;  // rows top to bottom, as window coordinates run
    std::string error;              // why there is no picture

    bool empty() const { return pixels.empty(); }
    sf::Color at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]; }
    // Number of pixels in [x0, x1) x [y0, y1) (clipped to the picture) for which pred holds.
    template <class Pred>
    int count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min<int>(static_cast<int>(height), y1); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(static_cast<int>(width), x1); ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
    // Writes a PNG (for looking at a failed test's picture).
    bool save(const std::string& path) const;
};

// The current contents of a window (it must lie wholly on the screen, as it does on the
// 1920 x 1920 screen of scripts/with-display.sh); an empty picture with `error` set otherwise.
Screenshot grabWindow(unsigned long window);

// Lua source defining `screenshot(name)` for a component or scene script.
std::string screenshotLua();

// Waits up to timeoutSeconds for the engine running in `folder` to ask for the picture `name`,
// takes it from the window whose title starts with windowPrefix and lets the engine go on.
Screenshot takeRequestedShot(const std::string& folder, const std::string& name, const std::string& windowPrefix,
                             double timeoutSeconds = 15.0);

}  // namespace orv::test
