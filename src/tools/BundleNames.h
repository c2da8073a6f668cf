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

// The text as UTF-8: text that is UTF-8 already stays as it is, anything else is read as Latin-1
// (one character per byte), as screen texts read it. Control files and desktop entries must be UTF-8.
std::string textAsUtf8(const std::string& text);

// Why a path inside the game cannot go into a package ("" when it can): a control character (a
// line break, a tab) in a name, which dpkg's file lists and desktop entries cannot carry.
std::string packagePathProblem(const std::string& relative);

// Why the setting "author" is not a maintainer field ("" when it is): "Name <address@host>".
std::string authorProblem(const std::string& author);

// Why the setting "license" is not an SPDX licence expression ("" when it is): identifiers such as
// "MIT", "CC-BY-4.0", "GPL-3.0-or-later", joined by AND, OR or WITH.
std::string licenseProblem(const std::string& license);

// A paragraph as the lines of a control file's extended description: each line starts with a
// space and holds at most `width` characters where the words allow; an empty text gives "".
std::string extendedDescription(const std::string& paragraph, size_t width = 72);

// A value for a desktop entry's string fields, with "\" escaped as the desktop entry format asks.
std::string desktopEntryValue(const std::string& text);

}  // namespace orv
