#include "ErrorStrip.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "ScreenDrawables.h"
#include "Settings.h"
#include "components/TextComponent.h"
#include "tools/ScriptErrorLog.h"
#include "platform/Utf8Path.h"

namespace orv::ErrorStrip {

namespace {

bool sceneHasFailed = false;
// Errors up to this count of scriptErrorsNoted() are dismissed.
uint64_t dismissedUpTo = 0;

// A long message is cut after this many lines: the strip must leave the scene in view.
constexpr size_t kMessageLines = 3;
const sf::Color kBackground(110, 0, 0);  // opaque: the text stays readable over any scene
const sf::Color kHeaderColour(255, 255, 255);
const sf::Color kMessageColour(255, 225, 200);
const sf::Color kHintColour(255, 240, 140);

// What the strip shows: rebuilt only when the log, the scene's state or the window's size changes.
struct Shown {
    uint64_t noted = ~uint64_t(0);
    uint64_t dismissed = 0;
    bool scene = false;
    bool details = false;
    sf::Vector2u size;
    sf::RectangleShape background;
    std::vector<sf::Text> lines;
};
Shown shown;

bool errorShown() { return scriptErrorsNoted() > dismissedUpTo && !recentScriptErrors().empty(); }

std::string header(const ScriptError& e) {
    // The scene script is loaded as "lua/components/../scene.lua"; the strip names the file as the
    // author knows it ("lua/scene.lua"). The console lines keep the loader's form.
    const std::string file = platform::genericUtf8FromPath(
        platform::pathFromUtf8(!e.file.empty() ? e.file : e.script).lexically_normal());
    const std::string line = e.line > 0 ? ", line " + std::to_string(e.line) : "";
    std::string text;
    switch (e.kind) {
        case ScriptError::Kind::Load:
            text = "Script error: " + e.script + " could not be loaded" + line;
            break;
        case ScriptError::Kind::Chunk:
            text = "Script error in the top-level code of " + file + line;
            break;
        case ScriptError::Kind::Call:
            text = e.callback.empty() ? "Script error" : "Script error in \"" + e.callback + "\"";
            if (!e.object.empty()) text += " of object \"" + e.object + "\"";
            if (!file.empty()) text += " (" + file + line + ")";
            break;
    }
    if (e.repeats > 1) text += ", " + std::to_string(e.repeats) + " times";
    return text;
}

// The message without the "file:line:" the header already gives.
std::string messageText(const ScriptError& e) {
    const std::string prefix = e.file + ":" + std::to_string(e.line) + ":";
    std::string m = e.message;
    if (!e.file.empty() && m.compare(0, prefix.size(), prefix) == 0) m.erase(0, prefix.size());
    while (!m.empty() && std::isspace(static_cast<unsigned char>(m.front()))) m.erase(0, 1);
    // Lua messages may hold line ends; the strip wraps on its own.
    for (char& c : m)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    return m;
}

float widthOf(const sf::String& s, unsigned size) {
    sf::Text probe(s, defaultFont, size);
    return probe.findCharacterPos(s.getSize()).x;
}

// Greedy word wrap to `width` pixels, at most `most` lines; a word wider than a line is cut
// between characters. A text that does not fit ends its last line with "...".
std::vector<sf::String> wrap(const sf::String& text, unsigned size, float width, size_t most) {
    std::vector<sf::String> lines;
    sf::String line;
    size_t i = 0;
    const size_t n = text.getSize();
    bool cut = false;
    while (i < n) {
        size_t end = i;
        while (end < n && text[end] != ' ') ++end;
        sf::String word = text.substring(i, end - i);
        sf::String candidate = line.isEmpty() ? word : line + sf::String(" ") + word;
        if (widthOf(candidate, size) <= width) {
            line = candidate;
            i = end < n ? end + 1 : end;
            continue;
        }
        if (!line.isEmpty()) {
            lines.push_back(line);
            line.clear();
        } else {
            // One word wider than the line: as many of its characters as fit.
            size_t fit = 1;
            while (fit < word.getSize() && widthOf(word.substring(0, fit + 1), size) <= width) ++fit;
            lines.push_back(word.substring(0, fit));
            i += fit;
        }
        if (lines.size() == most) {
            cut = true;
            break;
        }
    }
    if (!cut && !line.isEmpty()) lines.push_back(line);
    if (lines.size() > most) lines.resize(most), cut = true;
    if (cut && !lines.empty()) {
        sf::String& last = lines.back();
        while (!last.isEmpty() && widthOf(last + sf::String("..."), size) > width) last.erase(last.getSize() - 1);
        last += sf::String("...");
    }
    return lines;
}

void build(const sf::Vector2u size, bool details) {
    shown.lines.clear();
    // Readable from a small window (12 pixels at 640 x 360) to a large one (36 at 1920 x 1080).
    const unsigned characterSize = std::clamp(size.y / 30u, 12u, 72u);
    const float pad = static_cast<float>(characterSize) * 0.5f;
    const float width = std::max(1.0f, static_cast<float>(size.x) - 2.0f * pad);
    const float spacing = std::max(defaultFont.getLineSpacing(characterSize), static_cast<float>(characterSize) * 1.2f);

    auto add = [&](const sf::String& s, sf::Color colour, bool bold) {
        sf::Text text(s, defaultFont, characterSize);
        text.setFillColor(colour);
        if (bold) text.setStyle(sf::Text::Bold);
        text.setPosition(pad, pad + spacing * static_cast<float>(shown.lines.size()));
        shown.lines.push_back(std::move(text));
    };
    if (details && errorShown()) {
        const ScriptError& latest = recentScriptErrors().back();
        for (const sf::String& s : wrap(TextComponent::characters(header(latest)), characterSize, width, 2))
            add(s, kHeaderColour, true);
        for (const sf::String& s : wrap(TextComponent::characters(messageText(latest)), characterSize, width, kMessageLines))
            add(s, kMessageColour, false);
    }
    const std::string hint = sceneHasFailed ? "Nothing to play: the scene script failed. Esc ends the run."
                                            : std::string(kEndKeysName) + " ends the run.";
    for (const sf::String& s : wrap(hint, characterSize, width, 2)) add(s, kHintColour, false);

    shown.background.setPosition(0.0f, 0.0f);
    shown.background.setSize(sf::Vector2f(static_cast<float>(size.x),
                                          2.0f * pad + spacing * static_cast<float>(shown.lines.size())));
    shown.background.setFillColor(kBackground);
}

}  // namespace

void setSceneFailed(bool failed) { sceneHasFailed = failed; }
bool sceneFailed() { return sceneHasFailed; }
void dismiss() { dismissedUpTo = scriptErrorsNoted(); }
bool active() { return sceneHasFailed || errorShown(); }

bool enabledBySettings() {
    std::string value = getSetting("showErrors");
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int number = 0;
    if (parseSettingInt(value, number)) return number != 0;
    return value != "false" && value != "off" && value != "no";
}

bool endsRun(const sf::Event& event, std::string& line) {
    if (event.type != sf::Event::KeyPressed) return false;
    if (event.key.code == sf::Keyboard::Escape && sceneHasFailed) {
        line = "Esc with nothing to play (the scene script failed): ending the run";
        return true;
    }
    // Either Control and either Shift: the event carries the modifiers as they were held.
    if (event.key.code == sf::Keyboard::Q && event.key.control && event.key.shift && !event.key.alt && active()) {
        line = std::string(kEndKeysName) + " after a script error: ending the run";
        return true;
    }
    return false;
}

void draw(sf::RenderTarget& target) {
    if (!active()) return;
    // With "showErrors" off the errors stay on the console. A failed scene still says that there
    // is nothing to play and how to leave: the window would otherwise stay black without a word.
    const bool details = enabledBySettings();
    if (!details && !sceneHasFailed) return;
    const sf::Vector2u size = target.getSize();
    if (size.x == 0 || size.y == 0) return;
    if (shown.noted != scriptErrorsNoted() || shown.dismissed != dismissedUpTo || shown.scene != sceneHasFailed ||
        shown.details != details || shown.size != size) {
        build(size, details);
        shown.noted = scriptErrorsNoted();
        shown.dismissed = dismissedUpTo;
        shown.scene = sceneHasFailed;
        shown.details = details;
        shown.size = size;
    }
    // The window's own pixels, whatever view the game's texts are drawn with (a resized window
    // keeps the view it opened with).
    const sf::View previous = target.getView();
    target.setView(sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    target.draw(shown.background);
    for (const sf::Text& text : shown.lines) target.draw(text);
    target.setView(previous);
}

}  // namespace orv::ErrorStrip
