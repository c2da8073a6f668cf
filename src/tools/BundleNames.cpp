#include "tools/BundleNames.h"

namespace orv {

namespace {

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string packageNameFor(const std::string& folderName) {
    // Upper case is lowered, "+" and "." are kept, every other run of characters (blanks,
    // punctuation, bytes of non-ASCII letters) becomes one "-"; a name must start and end with a
    // letter or digit.
    std::string name;
    bool pendingDash = false;
    for (char c : folderName) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (isLowerAlnum(c) || ((c == '+' || c == '.') && !name.empty())) {
            if (pendingDash && !name.empty()) name += '-';
            pendingDash = false;
            name += c;
        } else {
            pendingDash = true;
        }
    }
    while (!name.empty() && !isLowerAlnum(name.back())) name.pop_back();
    // Left to us: a name with nothing usable left becomes "game", a one-character one gets
    // "-game" added (Debian names have at least two characters).
    if (name.empty()) return "game";
    if (name.size() < 2) name += "-game";
    return name;
}

bool isValidGameVersion(const std::string& version) {
    if (version.empty() || version.size() > 64 || version[0] < '0' || version[0] > '9') return false;
    size_t dashes = 0;
    for (char c : version) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '-') ++dashes;
        else if (!alnum && c != '.' && c != '+' && c != '~') return false;
    }
    // A "-" separates the Debian revision, which must not be empty.
    return dashes == 0 || (dashes == 1 && version.back() != '-');
}

std::string singleLine(const std::string& text, size_t maxLength) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        bool blank = u < 0x20 || u == 0x7f || c == ' ';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > maxLength) {
        size_t cut = maxLength;
        // Do not cut a UTF-8 character in two: step back over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
}

std::string desktopEntryValue(const std::string& text) {
    std::string out;
    for (char c : singleLine(text)) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace orv
