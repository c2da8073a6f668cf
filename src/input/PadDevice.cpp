#include "input/PadDevice.h"

#include "core/AssetFile.h"
#include "input/PadLayout.h"

#include <SFML/Window/Joystick.hpp>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include "platform/Utf8Path.h"

namespace orv {

namespace {

const char* const kAxisNames[kPadAxes] = {"X", "Y", "Z", "R", "U", "V", "PovX", "PovY"};

// ---- SFML ------------------------------------------------------------------------------------

// The identification is asked when a slot connects, not at every sampling (it makes strings).
PadReadings sfmlPads() {
    static std::array<bool, kPadSlots> wasConnected{};
    static std::array<PadIdentity, kPadSlots> identities;
    // The engine's event loop skips SFML's own joystick scan in frames without window events (see
    // WindowEvents.h), so the joystick states are brought up to date here. The update also looks
    // for pads plugged in, a check of the device monitor per empty slot (about 0.1 ms a sampling
    // on these machines): without any pad it is made every 30th sampling only, so a pad plugged in
    // is found within a quarter of a second of play.
    static unsigned samplingsWithoutPad = 0;
    const bool anyPad = std::find(wasConnected.begin(), wasConnected.end(), true) != wasConnected.end();
    if (anyPad || samplingsWithoutPad++ % 30 == 0) sf::Joystick::update();
    PadReadings pads;
    for (unsigned s = 0; s < kPadSlots; ++s) {
        PadReading& pad = pads[s];
        pad.connected = sf::Joystick::isConnected(s);
        if (!pad.connected) {
            wasConnected[s] = false;
            continue;
        }
        if (!wasConnected[s]) {
            wasConnected[s] = true;
            PadIdentity id;
            const sf::Joystick::Identification sfId = sf::Joystick::getIdentification(s);
            const auto utf8 = sfId.name.toUtf8();
            id.name.assign(utf8.begin(), utf8.end());
            id.vendor = sfId.vendorId;
            id.product = sfId.productId;
            id.buttonCount = std::min<unsigned>(sf::Joystick::getButtonCount(s), kPadButtons);
            for (int a = 0; a < kPadAxes; ++a)
                if (sf::Joystick::hasAxis(s, static_cast<sf::Joystick::Axis>(a))) id.axisMask |= 1u << a;
            identities[s] = id;
        }
        pad.identity = identities[s];
        for (unsigned b = 0; b < pad.identity.buttonCount; ++b)
            if (sf::Joystick::isButtonPressed(s, b)) pad.buttons |= 1u << b;
        for (int a = 0; a < kPadAxes; ++a)
            if (pad.identity.axisMask & (1u << a))
                pad.axes[static_cast<size_t>(a)] = sf::Joystick::getAxisPosition(s, static_cast<sf::Joystick::Axis>(a));
    }
    return pads;
}

// ---- the feed file -----------------------------------------------------------------------------

int axisIndex(const std::string& name) {
    for (int a = 0; a < kPadAxes; ++a)
        if (name == kAxisNames[a]) return a;
    return -1;
}

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    if (list == "-") return items;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) items.push_back(item);
    return items;
}

bool parseUnsigned(const std::string& text, int base, unsigned long max, uint32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (*end != '\0' || v > max || text[0] == '-') return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// One line of the feed into its slot; the reason when it cannot be read.
bool parseFeedLine(const std::string& line, PadReadings& pads, std::string& why) {
    std::istringstream in(line);
    std::string slot, ids, count, axes, held, positions;
    if (!(in >> slot >> ids >> count >> axes >> held >> positions)) {
        why = "needs SLOT VENDOR:PRODUCT BUTTONS AXES HELD POSITIONS NAME";
        return false;
    }
    PadReading pad;
    pad.connected = true;
    uint32_t s = 0;
    if (!parseUnsigned(slot, 10, kPadSlots - 1, s)) return why = "the slot must be 0 to 7", false;
    const size_t colon = ids.find(':');
    if (colon == std::string::npos || !parseUnsigned(ids.substr(0, colon), 16, 0xFFFF, pad.identity.vendor) ||
        !parseUnsigned(ids.substr(colon + 1), 16, 0xFFFF, pad.identity.product))
        return why = "VENDOR:PRODUCT must be two hexadecimal numbers", false;
    if (!parseUnsigned(count, 10, kPadButtons, pad.identity.buttonCount))
        return why = "the button count must be 0 to 32", false;
    for (const std::string& a : splitList(axes)) {
        int index = axisIndex(a);
        if (index < 0) return why = "no axis named \"" + a + "\" (X, Y, Z, R, U, V, PovX, PovY)", false;
        pad.identity.axisMask |= 1u << index;
    }
    for (const std::string& b : splitList(held)) {
        uint32_t button = 0;
        if (!parseUnsigned(b, 10, kPadButtons - 1, button) || button >= pad.identity.buttonCount)
            return why = "held button \"" + b + "\" is not one of the pad's buttons", false;
        pad.buttons |= 1u << button;
    }
    uint32_t given = 0;
    for (const std::string& p : splitList(positions)) {
        const size_t eq = p.find('=');
        int index = eq == std::string::npos ? -1 : axisIndex(p.substr(0, eq));
        if (index < 0 || !(pad.identity.axisMask & (1u << index)))
            return why = "position \"" + p + "\" names none of the pad's axes", false;
        char* end = nullptr;
        const std::string value = p.substr(eq + 1);
        float v = std::strtof(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(v) || v < -100.0f || v > 100.0f)
            return why = "position \"" + p + "\" must be a number from -100 to 100", false;
        pad.axes[static_cast<size_t>(index)] = v;
        given |= 1u << index;
    }
    std::getline(in >> std::ws, pad.identity.name);
    // An axis the line leaves out is where nothing moves it: a trigger released, not half pulled.
    for (int a = 0; a < kPadAxes; ++a)
        if ((pad.identity.axisMask & ~given) & (1u << a))
            pad.axes[static_cast<size_t>(a)] = restingAxisValue(pad.identity, a);
    pads[s] = pad;
    return true;
}

// The feed's file, named once for the whole run (see chooseGamepadFeed).
struct Feed {
    bool chosen = false;
    std::string path;  // "" for the devices
};

Feed& feed() {
    static Feed f;
    return f;
}

PadReadings feedPads(const std::string& path) {
    static std::string lastText;
    static bool seen = false;
    static bool unreadable = false;
    PadReadings pads;
    // Only a regular file is read, as scenes and shaders are: opening a FIFO would wait for a
    // writer inside the fixed step, where not even SIGTERM ends the run. The type is checked on
    // the opened file, since the feed may be replaced at any moment.
    std::string text, reason;
    if (!readRegularFile(path, text, reason)) {
        // Said once when it goes (or was never there), and once when it comes back; meanwhile no
        // pad is connected.
        if (!unreadable) std::cout << "Gamepad feed " << path << " cannot be read (" << reason << "): no pad until it can" << std::endl;
        unreadable = true;
        seen = false;
        return pads;
    }
    if (unreadable) std::cout << "Gamepad feed " << path << " is read again" << std::endl;
    unreadable = false;
    // Problems are reported when the file changes, not at every sampling.
    const bool report = !seen || text != lastText;
    seen = true;
    lastText = text;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string why;
        if (!parseFeedLine(line, pads, why) && report)
            std::cout << "Gamepad feed " << path << " line " << number << " skipped: " << why << std::endl;
    }
    return pads;
}

// ---- the recording's words --------------------------------------------------------------------

uint32_t floatBits(float v) {
    uint32_t w = 0;
    std::memcpy(&w, &v, 4);
    return w;
}

float bitsFloat(uint32_t w) {
    float v = 0;
    std::memcpy(&v, &w, 4);
    return v;
}

}  // namespace

void chooseGamepadFeed() {
    Feed& f = feed();
    if (f.chosen) return;
    f.chosen = true;
    const char* named = std::getenv("ORV_GAMEPAD_FEED");
    if (named == nullptr || named[0] == '\0') return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::pathFromUtf8(named), ec);
    f.path = ec ? std::string(named) : platform::utf8FromPath(absolute);
}

PadReadings readLivePads() {
    chooseGamepadFeed();
    return feed().path.empty() ? sfmlPads() : feedPads(feed().path);
}

void encodePads(const PadReadings& pads, PadReadings& written, std::vector<uint32_t>& out) {
    uint32_t head = 0;
    for (int s = 0; s < kPadSlots; ++s) {
        const PadReading& pad = pads[static_cast<size_t>(s)];
        PadReading& known = written[static_cast<size_t>(s)];
        if (!pad.connected) {
            known.connected = false;
            continue;
        }
        head |= 1u << s;
        if (!known.connected || !(known.identity == pad.identity)) head |= 1u << (8 + s);
        known.connected = true;
        known.identity = pad.identity;
    }
    out.push_back(head);
    for (int s = 0; s < kPadSlots; ++s) {
        const PadReading& pad = pads[static_cast<size_t>(s)];
        if (!pad.connected) continue;
        out.push_back(pad.buttons);
        for (float a : pad.axes) out.push_back(floatBits(a));
        if (!(head & (1u << (8 + s)))) continue;
        const PadIdentity& id = pad.identity;
        out.push_back(id.vendor);
        out.push_back(id.product);
        out.push_back(id.buttonCount | id.axisMask << 8);
        out.push_back(static_cast<uint32_t>(id.name.size()));
        for (size_t i = 0; i < id.name.size(); i += 4) {
            uint32_t w = 0;
            for (size_t j = 0; j < 4 && i + j < id.name.size(); ++j)
                w |= static_cast<uint32_t>(static_cast<unsigned char>(id.name[i + j])) << (8 * j);
            out.push_back(w);
        }
    }
}

bool decodePads(const std::vector<uint32_t>& words, size_t& pos, PadReadings& known, std::string& why) {
    auto take = [&](uint32_t& w) {
        if (pos >= words.size()) return false;
        w = words[pos++];
        return true;
    };
    uint32_t head = 0;
    if (!take(head)) return why = "a gamepad reading is empty", false;
    if (head >> 16 != 0 || ((head >> 8) & ~head & 0xFF) != 0) return why = "a gamepad reading's slot bits are wrong", false;
    for (int s = 0; s < kPadSlots; ++s) {
        PadReading& pad = known[static_cast<size_t>(s)];
        if (!(head & (1u << s))) {
            pad = PadReading();
            continue;
        }
        if (!(head & (1u << (8 + s))) && !pad.connected)
            return why = "gamepad " + std::to_string(s) + " appears without its identity", false;
        pad.connected = true;
        if (!take(pad.buttons)) return why = "a gamepad reading is cut short", false;
        for (float& a : pad.axes) {
            uint32_t w = 0;
            if (!take(w)) return why = "a gamepad reading is cut short", false;
            a = bitsFloat(w);
            if (!std::isfinite(a) || a < -100.0f || a > 100.0f) return why = "a gamepad axis is out of range", false;
        }
        if (!(head & (1u << (8 + s)))) continue;
        PadIdentity id;
        uint32_t shape = 0, length = 0;
        if (!take(id.vendor) || !take(id.product) || !take(shape) || !take(length))
            return why = "a gamepad identity is cut short", false;
        id.buttonCount = shape & 0xFF;
        id.axisMask = shape >> 8;
        if (id.buttonCount > kPadButtons || id.axisMask > 0xFF) return why = "a gamepad identity is damaged", false;
        if (length > 4 * (words.size() - pos)) return why = "a gamepad name is cut short", false;
        for (uint32_t i = 0; i < length; i += 4) {
            uint32_t w = words[pos++];
            for (uint32_t j = 0; j < 4 && i + j < length; ++j) id.name.push_back(static_cast<char>((w >> (8 * j)) & 0xFF));
        }
        pad.identity = std::move(id);
    }
    // Only now is every connected slot's button count known (a slot's identity follows its
    // state): a button the pad lacks is refused, as the feed refuses it.
    for (int s = 0; s < kPadSlots; ++s) {
        const PadReading& pad = known[static_cast<size_t>(s)];
        if (!pad.connected || pad.identity.buttonCount >= kPadButtons) continue;
        const uint32_t beyond = pad.buttons >> pad.identity.buttonCount;
        if (beyond != 0)
            return why = "gamepad " + std::to_string(s) + " holds button " +
                         std::to_string(pad.identity.buttonCount + static_cast<uint32_t>(std::countr_zero(beyond))) +
                         ", beyond its " + std::to_string(pad.identity.buttonCount) + " buttons", false;
    }
    return true;
}

}  // namespace orv
