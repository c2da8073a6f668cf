/*
 * Puts one icon for a game at a given path and reports which icon it was. The game folder's
 * icon.png is checked and decoded first; a problem text from that check sends the work to the
 * default icon, and the same text goes back to the caller as the reason. An accepted icon leaves
 * its pixels behind in the image, so that their size can decide between a plain copy and a padded
 * square.
 */
#include "tools/BundleIcon.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/DefaultIcon.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Why the game's own icon cannot be used ("" when it can), with the decoded image.
std::string ownIconProblem(const fs::path& game, sf::Image& image) {
    std::error_code ec;
    const fs::path icon = game / "icon.png";
    fs::file_status status = fs::status(icon, ec);
    if (!fs::exists(status)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(game, ec)) {
            std::string name = entry.path().filename().string();
            if (lowered(name) == "icon.png") return "its icon must be named icon.png, not " + name;
        }
        return "no icon.png in the game folder";
    }
    if (!fs::is_regular_file(status)) return "icon.png is not a regular file";
    std::ifstream in(icon, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return "icon.png cannot be read";
    // A file shorter than 8 bytes compares unequal here, so an empty one is turned away too.
    if (bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return "icon.png is not a PNG image";
    // SFML names a decoding failure on its error stream: the reason given here is enough.
    std::streambuf* previous = sf::err().rdbuf(nullptr);
    bool decoded = image.loadFromMemory(bytes.data(), bytes.size());
    // Put back before the check below can return, or later SFML errors would be lost as well.
    sf::err().rdbuf(previous);
    if (!decoded || image.getSize().x == 0 || image.getSize().y == 0) return "icon.png is not a PNG image it can decode";
    return "";
}

}  // namespace

IconChoice writeGameIcon(const std::string& gameFolder, const std::string& to) {
    IconChoice choice;
    std::error_code ec;
    fs::create_directories(fs::path(to).parent_path(), ec);
    sf::Image image;
    choice.reason = ownIconProblem(gameFolder, image);
    if (!choice.reason.empty()) {
        choice.written = writeDefaultIcon(to);
        return choice;
    }
    choice.own = true;
    const sf::Vector2u size = image.getSize();
    if (size.x == size.y) {
        fs::copy_file(fs::path(gameFolder) / "icon.png", to, fs::copy_options::overwrite_existing, ec);
        // own is already true here, so a failed copy shows only in written.
        choice.written = !ec;
        return choice;
    }
    const unsigned side = std::max(size.x, size.y);
    sf::Image square;
    square.create(side, side, sf::Color(0, 0, 0, 0));
    // A 300x100 icon gives side 300 and offsets 0 and 100. With an odd difference the spare row or
    // column falls at the bottom or right.
    square.copy(image, (side - size.x) / 2, (side - size.y) / 2);
    choice.written = square.saveToFile(to);
    return choice;
}

}  // namespace orv
