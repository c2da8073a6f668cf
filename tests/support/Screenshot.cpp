/*
 * Copies a window's pixels from the X server into a Screenshot and coordinates the moment with a
 * running Lua script. The script creates a request file and waits; takeRequestedShot polls for
 * that file, finds and grabs the window, then creates the answer file that releases the script.
 * Failures come back as an empty picture with a message.
 */
#include "Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "XWindow.h"

namespace orv::test {

namespace {

// Xlib's default handler ends the process on any error; a failed grab must only fail the test.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Position of the lowest set bit: 0xff0000 gives 16. The zero test keeps an empty mask from
// looping forever.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

bool Screenshot::save(const std::string& path) const {
    if (empty()) return false;
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) image.setPixel(x, y, at(static_cast<int>(x), static_cast<int>(y)));
    return image.saveToFile(path);
}

Screenshot grabWindow(unsigned long window) {
    Screenshot shot;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        shot.error = "no X display";
        return shot;
    }
    // The handler is global to the process, so the previous one is put back before returning.
    auto previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    // Zero is what findWindow returns when nothing matched.
    if (window == 0 || !XGetWindowAttributes(d, window, &attributes)) {
        shot.error = "no such window";
    } else {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame; the screen check needs the position relative to the root.
        XTranslateCoordinates(d, window, attributes.root, 0, 0, &rootX, &rootY, &child);
        int screenW = WidthOfScreen(attributes.screen), screenH = HeightOfScreen(attributes.screen);
        if (attributes.map_state != IsViewable) {
            shot.error = "window not mapped";
        } else if (rootX < 0 || rootY < 0 || rootX + attributes.width > screenW || rootY + attributes.height > screenH) {
            shot.error = "window not wholly on the screen (" + std::to_string(screenW) + " x " + std::to_string(screenH) +
                         "); use a larger screen";
        } else {
            XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (image == nullptr) {
                shot.error = "XGetImage failed";
            } else {
                shot.width = static_cast<unsigned>(image->width);
                shot.height = static_cast<unsigned>(image->height);
                shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
                // The channel order depends on the server's masks. With a green mask of 0xff00 the
                // shift is 8, and pixel 0x336699 yields green 0x66.
                int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
                for (unsigned y = 0; y < shot.height; ++y) {
                    for (unsigned x = 0; x < shot.width; ++x) {
                        unsigned long p = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                        shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
                            sf::Color(static_cast<sf::Uint8>((p & image->red_mask) >> rs),
                                      static_cast<sf::Uint8>((p & image->green_mask) >> gs),
                                      static_cast<sf::Uint8>((p & image->blue_mask) >> bs));
                    }
                }
                XDestroyImage(image);
            }
        }
    }
    // Waits until the server has handled every request, so late errors still reach the ignoring
    // handler.
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return shot;
}

// The script's file names are relative, so they must resolve to the folder given to
// takeRequestedShot. Neither side deletes the files, so use a new name for each picture in a
// folder.
std::string screenshotLua() {
    return R"LUA(
-- Holds the engine until the test has taken the picture "name" of the window (it shows the
-- frame presented last). Gives up after 10 seconds.
function screenshot(name)
  local request = io.open(name .. ".shot", "w")
  request:write("1")
  request:close()
  local giveUp = os.time() + 10
  while os.time() < giveUp do
    local taken = io.open(name .. ".taken", "r")
    if taken then
      taken:close()
      return true
    end
  end
  print("screenshot " .. name .. " was not taken")
  return false
end
)LUA";
}

Screenshot takeRequestedShot(const std::string& folder, const std::string& name, const std::string& windowPrefix,
                             double timeoutSeconds) {
    namespace fs = std::filesystem;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    fs::path request = fs::path(folder) / (name + ".shot");
    while (!fs::exists(request)) {
        if (std::chrono::steady_clock::now() > until) {
            Screenshot none;
            none.error = "the engine never asked for the picture " + name;
            return none;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The timeout covers only the wait for the request; finding the window may take 5 seconds
    // more. Together with the grab this has to fit in the script's own wait of about 10 seconds.
    Screenshot shot = grabWindow(findWindow(windowPrefix, 5.0));
    // Written even when the grab failed, so the script does not wait in vain.
    std::ofstream(fs::path(folder) / (name + ".taken")) << "1";
    return shot;
}

}  // namespace orv::test
