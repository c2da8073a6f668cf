#include "Settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "LuaScript.h"

namespace orv {

std::map<std::string, std::string> Settings;

namespace {

struct SettingKey {
    const char* name;
    const char* fallback;  // used when settings.lua leaves the key undefined or gives it no text form
};

// The order in which the keys are read; the fallbacks make a missing or broken settings file
// still open a usable window instead of a 0 x 0 one.
constexpr SettingKey kKeys[] = {
    {"width", "1280"},       {"height", "720"},       {"windowname", "orv"},   {"fov", "70"},
    {"meshDir", "meshes/"},  {"texDir", "textures/"}, {"shaderDir", "shaders/"}, {"sndDir", "sounds/"},
    {"fullscreen", "0"},     {"vsync", "0"},
};

// Keys a settings file may leave out without a word: absent means the feature's default. Their
// values are checked where they are used (RenderScale.cpp, SceneTarget.cpp; "version", the game's
// own version, and "author", "license" and "description" only by `orv --bundle`, which writes
// them into the packages). "showErrors" (ErrorStrip.h) is a flag: it may be a Lua boolean as well
// as a number or text.
constexpr const char* kOptionalKeys[] = {"renderScale", "minRenderScale", "targetFrameTime", "upscaleFilter", "version",
                                         "author",      "license",        "description",     "showErrors"};

bool isFlagKey(const std::string& key) { return key == "showErrors"; }

bool isIntegerKey(const std::string& key) {
    return key == "width" || key == "height" || key == "fov" || key == "fullscreen" || key == "vsync";
}

// Asset paths are the folder setting and the file name put together as they are, so a folder
// without its trailing "/" makes names like "meshesLevel/Floor4.obj". The concatenation stays
// (games may use a prefix on purpose); one line at start-up says what will happen.
void warnAboutFolderSettings() {
    for (const char* key : {"meshDir", "texDir", "shaderDir", "sndDir"}) {
        std::string folder = getSetting(key);
        if (folder.empty() || folder.back() == '/' || folder.back() == '\\') continue;
        std::cout << "Warning: setting \"" << key << "\" (\"" << folder << "\") does not end in \"/\": file names are "
                  << "appended to it as they are, so \"name\" is read as \"" << folder << "name\"" << std::endl;
    }
}

}  // namespace

bool parseSettingInt(const std::string& text, int& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

void loadSettings() {
    LuaScript script("settings.lua");
    for (const SettingKey& key : kKeys) {
        std::optional<std::string> text = script.readGlobalText(key.name);
        if (!text) {
            std::string type = script.globalTypeName(key.name);
            if (type == "nil")
                std::cout << "Setting \"" << key.name << "\" is not defined in settings.lua, using " << key.fallback
                          << std::endl;
            else
                std::cout << "Setting \"" << key.name << "\" is a " << type << ", not a number or text, using "
                          << key.fallback << std::endl;
            setSetting(key.name, key.fallback);
            continue;
        }
        int unused = 0;
        if (isIntegerKey(key.name) && !parseSettingInt(*text, unused)) {
            std::cout << "Setting \"" << key.name << "\" is not an integer (" << *text << "), using " << key.fallback
                      << std::endl;
            setSetting(key.name, key.fallback);
            continue;
        }
        setSetting(key.name, *text);
    }
    for (const char* key : kOptionalKeys) {
        if (std::optional<std::string> text = script.readGlobalText(key)) setSetting(key, *text);
        else if (isFlagKey(key))
            if (std::optional<bool> flag = script.readGlobalFlag(key)) setSetting(key, *flag ? "true" : "false");
    }
    warnAboutFolderSettings();
}

std::vector<std::string> settingKeyNames() {
    std::vector<std::string> names;
    for (const SettingKey& key : kKeys) names.push_back(key.name);
    for (const char* key : kOptionalKeys) names.push_back(key);
    return names;
}

std::string getSetting(const std::string& key) { return Settings[key]; }

int getSettingInt(const std::string& key) {
    int value = 0;
    // A value without an integer reads as 0; loadSettings already replaced bad texts of the known
    // keys, so this only happens for keys that scripts or callers invented.
    if (!parseSettingInt(getSetting(key), value)) return 0;
    return value;
}

void setSetting(const std::string& key, const std::string& value) { Settings[key] = value; }

}  // namespace orv
