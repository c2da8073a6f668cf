/*
 * Reads the naming strings out of a font file and turns them into a licence statement. The whole
 * file is loaded into memory, the table directory is searched for the "name" table, and its
 * records are decoded to ASCII. The resulting names then decide, by family and version, which
 * licence applies. File offsets are checked against the bytes really read before they are
 * followed, since a font may be damaged or cut short.
 */
#include "tools/FontLicence.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace orv {

namespace {

// Reads up to four bytes, most significant first: 00 01 00 00 gives 0x00010000. The caller must
// have checked that at + size lies within the string. The cast to unsigned char keeps bytes from
// 0x80 up from being sign-extended over the higher bits.
uint32_t bigEndian(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<FontNames> readFontNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Fonts are small: a file far larger than any font is not one.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    // A file that could not be opened ends here too, because tellg then returns -1.
    if (size <= 0 || size > (64 << 20)) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // After a short read the string shrinks to what arrived, so the later checks against
    // bytes.size() hold for real data.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (bytes.size() < 12) return std::nullopt;
    uint32_t tag = bigEndian(bytes, 0, 4);
    // The first tag marks TrueType outlines, OTTO marks CFF outlines, and "true" is the older
    // Macintosh form. A font collection begins with "ttcf" and is refused.
    if (tag != 0x00010000 && tag != 0x4F54544F /* OTTO */ && tag != 0x74727565 /* true */) return std::nullopt;
    size_t tables = bigEndian(bytes, 4, 2);
    size_t nameAt = 0, nameSize = 0;
    // The directory follows a 12-byte header in 16-byte records; a count larger than the file can
    // hold just ends the loop early.
    for (size_t i = 0; i < tables && 12 + i * 16 + 16 <= bytes.size(); ++i) {
        size_t record = 12 + i * 16;
        if (bytes.compare(record, 4, "name") == 0) {
            nameAt = bigEndian(bytes, record + 8, 4);
            nameSize = bigEndian(bytes, record + 12, 4);
        }
    }
    // The order matters: once nameAt is known to lie inside the file, the subtraction cannot wrap
    // around.
    if (nameAt == 0 || nameAt + 6 > bytes.size() || nameSize > bytes.size() - nameAt) return std::nullopt;
    // String offsets count from the start of the name table, not of the file.
    size_t count = bigEndian(bytes, nameAt + 2, 2), strings = nameAt + bigEndian(bytes, nameAt + 4, 2);
    FontNames names;
    for (size_t i = 0; i < count && nameAt + 6 + i * 12 + 12 <= nameAt + nameSize; ++i) {
        size_t record = nameAt + 6 + i * 12;
        uint32_t platform = bigEndian(bytes, record, 2), id = bigEndian(bytes, record + 6, 2);
        size_t length = bigEndian(bytes, record + 8, 2), offset = strings + bigEndian(bytes, record + 10, 2);
        // A record pointing outside the file is skipped, and the others are still used.
        if (offset > bytes.size() || length > bytes.size() - offset) continue;
        std::string text;
        if (platform == 3 || platform == 0) {  // UTF-16 big-endian: keep the ASCII characters
            // "A" is stored as 00 41. Characters beyond ASCII are dropped, and so is an odd last
            // byte.
            for (size_t j = 0; j + 1 < length; j += 2)
                if (bytes[offset + j] == 0 && static_cast<unsigned char>(bytes[offset + j + 1]) < 0x80)
                    text += bytes[offset + j + 1];
        } else if (platform == 1) {
            for (size_t j = 0; j < length; ++j)
                if (static_cast<unsigned char>(bytes[offset + j]) < 0x80) text += bytes[offset + j];
        } else {
            continue;
        }
        std::string* into = id == 0 ? &names.copyright : id == 1 ? &names.family : id == 5 ? &names.version
                          : id == 13 ? &names.licence : nullptr;
        // A Windows record (platform 3) replaces whatever was found before; the other platforms
        // only fill a name that is still empty.
        if (into != nullptr && (into->empty() || platform == 3)) *into = text;
    }
    // The family is the one name required, as the licence lookup matches on it.
    if (names.family.empty()) return std::nullopt;
    return names;
}

std::optional<FontLicence> knownFontLicence(const FontNames& names) {
    if (names.family != "Liberation Sans") return std::nullopt;
    FontLicence licence;
    // "Copyright (c) 2007 Red Hat, Inc. All rights reserved. ..." -> "2007 Red Hat, Inc."
    std::string holder = names.copyright;
    if (size_t c = holder.find("(c) "); c != std::string::npos) holder = holder.substr(c + 4);
    // The cut keeps the full stop itself, so a holder ending in "Inc." stays whole.
    if (size_t stop = holder.find(". "); stop != std::string::npos) holder = holder.substr(0, stop + 1);
    licence.holder = holder.empty() ? "Red Hat, Inc." : holder;
    std::string version = names.version;
    if (version.rfind("Version ", 0) == 0) version = version.substr(8);
    // "Version 1.07.4" has become "1.07.4" and takes this branch; "2.1.5", or an empty version,
    // takes the other, which leaves sharedText empty.
    if (!version.empty() && version[0] == '1') {
        licence.shortName = "GPL-2 with font exception";
        licence.sharedText = "/usr/share/common-licenses/GPL-2";
        licence.text =
            "Liberation Sans " + version + " is licensed under the GNU General Public License version 2\n"
            "with the following exceptions:\n"
            "\n"
            "(a) As a special exception, if you create a document which uses this font, and embed this font\n"
            "or unaltered portions of this font into the document, this font does not by itself cause the\n"
            "resulting document to be covered by the GNU General Public License. This exception does not\n"
            "however invalidate any other reasons why the document might be covered by the GNU General\n"
            "Public License. If you modify this font, you may extend this exception to your version of the\n"
            "font, but you are not obligated to do so. If you do not wish to do so, delete this exception\n"
            "statement from your version.\n"
            "\n"
            "(b) As a further exception, any distribution of the object code of the Software in a physical\n"
            "product must provide you the right to access and modify the source code for the Software and to\n"
            "reinstall that modified version of the Software in object code form on the same physical product\n"
            "on which you received it.\n"
            "\n"
            "LIBERATION is a trademark of Red Hat, Inc.\n";
    } else {
        licence.shortName = "OFL-1.1";
        licence.text = "Liberation Sans " + version +
                       " is licensed under the SIL Open Font License, Version 1.1: the licence and its FAQ are at\n"
                       "https://openfontlicense.org/ (also https://scripts.sil.org/OFL).\n";
        if (!names.licence.empty()) licence.text += "\nThe font says of itself: " + names.licence + "\n";
    }
    return licence;
}

}  // namespace orv
