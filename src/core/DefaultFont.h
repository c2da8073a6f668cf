#pragma once
// Loading the font of screen text.
#include <SFML/Graphics/Font.hpp>
#include <string>

namespace orv {

// The game's own font file.
inline constexpr const char* kGameFontFile = "fonts/arial.ttf";

// What loading the font had to say: the engine's console line ("" when the game's font loaded)
// and what SFML wrote to its error stream meanwhile.
struct FontReport {
    std::string line;
    std::string sfmlErrors;
};

// Loads `font` from the game's font file. When that cannot be opened or loaded, the system's
// default sans font stands in, with one console line naming both; without either, the engine's
// "Error loading font file" line, and texts stay invisible. Nothing is written: the report is
// returned, so that a font loaded early can still be reported at its usual place in the output.
FontReport loadDefaultFontQuietly(sf::Font& font, const std::string& gameFont = kGameFontFile);
// Writes a report: SFML's messages to its error stream, the line to standard output.
void reportDefaultFont(const FontReport& report);
// Both at once.
void loadDefaultFont(sf::Font& font, const std::string& gameFont = kGameFontFile);

// The file of the system's default sans font ("" when none is found): fontconfig's choice where the
// engine was built with it, else the fonts the set-up installs (Liberation Sans, then DejaVu Sans).
std::string systemSansFontFile();

}  // namespace orv
