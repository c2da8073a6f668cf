#pragma once
// The names and texts `orv --bundle` writes into package metadata, launchers and desktop entries:
// each is made valid (or refused) here, so nothing a game folder is called can break out of the
// field it goes into.
#include <string>

namespace orv {

// A valid Debian package name (lower-case letters, digits, "+", "-", "."; starting with a letter
// or digit; at least two characters) made from a game folder's name: "My Game!" -> "my-game".
std::string packageNameFor(const std::string& folderName);

// The version `orv --bundle` uses when the settings name none.
inline constexpr const char* kDefaultGameVersion = "0.1.0";

// Whether a version can be used as it is in a Debian package and in file names: it starts with a
// digit and holds only letters, digits and ".+~", with at most one "-" followed by a revision.
bool isValidGameVersion(const std::string& version);

// One line of plain text for a control field or a desktop entry: control characters become
// spaces, runs of blanks one space, ends trimmed, cut to `maxLength` bytes (on a UTF-8 character
// boundary).
std::string singleLine(const std::string& text, size_t maxLength = 200);

// A value for a desktop entry's string fields, with "\" escaped as the desktop entry format asks.
std::string desktopEntryValue(const std::string& text);

}  // namespace orv
