#pragma once
// What a game's font says about itself (its TrueType "name" table), so that a bundle can list the
// font under its own licence in the copyright file.
#include <optional>
#include <string>

namespace orv {

struct FontNames {
    std::string copyright;  // name 0
    std::string family;     // name 1
    std::string version;    // name 5, such as "Version 1.07.4"
    std::string licence;    // name 13, the licence description, often empty
};

// The font's names, read as ASCII from the Windows (UTF-16) or Macintosh records; nothing when the
// file is not a TrueType/OpenType font or has no name table.
std::optional<FontNames> readFontNames(const std::string& path);

// A font's licence as the copyright file states it.
struct FontLicence {
    std::string holder;     // "2007 Red Hat, Inc."
    std::string shortName;  // the copyright file's licence name, such as "OFL-1.1"
    std::string text;       // the licence text or the part of it that is not in a shared file
    std::string sharedText; // a licence text every Debian system holds ("/usr/share/common-licenses/GPL-2"), or ""
};

// The licence of Liberation Sans (the template's font and the one the engine falls back to):
// the 1.x releases Debian 12 ships are under the GPL version 2 with a font exception, the 2.x
// releases under the SIL Open Font License 1.1. Nothing for any other font: its licence is the
// game author's to state.
std::optional<FontLicence> knownFontLicence(const FontNames& names);

}  // namespace orv
