#pragma once
// The process-wide settings map, filled from "lua/settings.lua" at start-up.
#include <map>
#include <string>
#include <vector>

namespace orv {

// Ordered map from key to text value; numbers are kept as text and parsed at each use.
extern std::map<std::string, std::string> Settings;

// Reads the ten known keys from "lua/settings.lua" into Settings, and the optional ones
// ("renderScale", "minRenderScale", "targetFrameTime", "upscaleFilter", "version", "showErrors") that the
// file defines.
void loadSettings();

// Every key loadSettings reads: the ten known ones, then the optional ones.
std::vector<std::string> settingKeyNames();

// A copy of the value; an unknown key is inserted with an empty value first.
std::string getSetting(const std::string& key);

// The value parsed as a decimal integer (leading blanks, optional sign, digits; the rest ignored).
int getSettingInt(const std::string& key);

void setSetting(const std::string& key, const std::string& value);

// Parses text the way getSettingInt does; false when the text holds no integer or it is out of range.
bool parseSettingInt(const std::string& text, int& out);

}  // namespace orv
