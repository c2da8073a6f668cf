#include "core/DefaultFont.h"

#include <SFML/System/Err.hpp>
#include <iostream>
#include <sstream>

#include "core/AssetFile.h"

#ifdef ORV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace orv {

namespace {

#ifdef ORV_HAVE_FONTCONFIG
// What fontconfig answers for "sans-serif" with the user's configuration applied. A private
// configuration, destroyed after use, keeps nothing of fontconfig alive for the rest of the run.
std::string fontconfigSans() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return "";
    std::string file;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr)
                file = reinterpret_cast<const char*>(name);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}
#endif

}  // namespace

std::string systemSansFontFile() {
#ifdef ORV_HAVE_FONTCONFIG
    std::string chosen = fontconfigSans();
    if (isLoadableFile(chosen)) return chosen;
#endif
    for (const char* known : {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (isLoadableFile(known)) return known;
    return "";
}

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
