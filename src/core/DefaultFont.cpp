#include "core/DefaultFont.h"

#include <SFML/System/Err.hpp>
#include <iostream>
#include <sstream>

#include "core/AssetFile.h"
#include "platform/SystemFont.h"

namespace orv {

std::string systemSansFontFile() { return platform::systemSansFontFile(); }

FontReport loadDefaultFontQuietly(sf::Font& font, const std::string& gameFont) {
    FontReport report;
    // SFML says why a file is no font on its own error stream; that text is kept for the report.
    std::ostringstream sfmlErrors;
    std::streambuf* previous = sf::err().rdbuf(sfmlErrors.rdbuf());
    // The regular-file check comes first: SFML would block for ever on a FIFO of that name.
    bool openable = isLoadableFile(gameFont);
    if (!(openable && font.loadFromFile(gameFont))) {
        // A new game folder often has no font yet; every text would then be invisible. A system
        // font keeps them readable, and the line says which file to add.
        std::string fallback = systemSansFontFile();
        if (!fallback.empty() && font.loadFromFile(fallback))
            report.line = "Font file " + gameFont + (openable ? " cannot be loaded" : " cannot be opened") +
                          ": texts use the system font " + fallback + " instead";
        else
            report.line = "Error loading font file";
    }
    sf::err().rdbuf(previous);
    report.sfmlErrors = sfmlErrors.str();
    return report;
}

void reportDefaultFont(const FontReport& report) {
    if (!report.sfmlErrors.empty()) sf::err() << report.sfmlErrors << std::flush;
    if (!report.line.empty()) std::cout << report.line << std::endl;
}

void loadDefaultFont(sf::Font& font, const std::string& gameFont) {
    reportDefaultFont(loadDefaultFontQuietly(font, gameFont));
}

}  // namespace orv
