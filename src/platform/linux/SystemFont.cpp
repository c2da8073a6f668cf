#include "platform/SystemFont.h"

#include "core/AssetFile.h"

#ifdef ORV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace orv::platform {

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

}  // namespace orv::platform
