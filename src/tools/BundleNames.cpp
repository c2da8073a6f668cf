/*
 * Turns text that an author chose into forms that package files can hold, or explains why it
 * cannot be used. The functions share no state and can be called in any order. The checks that
 * report a problem return an empty string for good input and otherwise a message for the author.
 * Where a message quotes a setting, textAsUtf8 runs before singleLine shortens it, because the
 * shortening looks for whole UTF-8 characters.
 */
#include "tools/BundleNames.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/Utf8.h"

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
            // The dash waits until a usable character follows, which merges runs and leaves none
            // at the end: "My  Game!" gives "my-game".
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
        // "1.2" and "1.2-3" pass; "1.2-" and "1-2-3" do not.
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
        // The limit counts bytes, and out[cut] is the first byte dropped. With a limit of 4,
        // "abcé" (5 bytes) would lose half of its last letter, so the cut moves back to 3 and
        // leaves "abc".
        size_t cut = maxLength;
        // Do not cut a UTF-8 character in two: step back over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
}

// Text that is not valid UTF-8 is read as Latin-1, each high byte becoming two: 0xE9 turns into
// 0xC3 0xA9. Valid text returns early, so calling this twice does not encode it twice.
std::string textAsUtf8(const std::string& text) {
    if (isUtf8(text)) return text;
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string packagePathProblem(const std::string& relative) {
    std::string shown;
    bool control = false;
    for (char c : relative) {
        // Without the unsigned cast, bytes of non-ASCII letters could be negative and count as
        // control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            control = true;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\x%02x", u);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (!control) return "";
    return "cannot bundle: a file name holds a line break or another control character, which a Debian package "
           "cannot carry: '" + textAsUtf8(shown) + "'; rename it";
}

std::string authorProblem(const std::string& author) {
    // "Name <local@host.domain>": a name, one address in angle brackets at the end, nothing after.
    const std::string rule = "the setting \"author\" must be a name and an e-mail address, such as "
                             "\"Ada Lovelace <ada@example.org>\"";
    size_t open = author.find('<'), close = author.find('>'), at = author.find('@', open == std::string::npos ? 0 : open);
    bool ok = open != std::string::npos && open > 0 && close == author.size() - 1 && at != std::string::npos &&
              at > open + 1 && at + 1 < close && author.find('<', open + 1) == std::string::npos &&
              author.find('.', at) < close && author.find_first_of(",\n\r\t") == std::string::npos;
    if (ok) {
        // A name of blanks alone gets past open > 0 but is empty once singleLine has trimmed it.
        std::string name = singleLine(author.substr(0, open));
        ok = !name.empty() && name.find_first_of("<>") == std::string::npos;
        for (char c : author.substr(open + 1, close - open - 1)) ok = ok && c != ' ';
    }
    return ok ? "" : rule + "; it is \"" + singleLine(textAsUtf8(author), 80) + "\"";
}

std::string licenseProblem(const std::string& license) {
    std::istringstream words(license);
    bool expectId = true, ok = true;
    int count = 0;
    for (std::string word; words >> word; ++count) {
        // Identifiers and operators must alternate: "MIT OR Zlib" passes, "MIT Zlib" fails at its
        // second word.
        if (!expectId && (word == "AND" || word == "OR" || word == "WITH")) {
            expectId = true;
            continue;
        }
        bool id = expectId && (std::isalnum(static_cast<unsigned char>(word[0])) || word.rfind("LicenseRef-", 0) == 0);
        for (char c : word) id = id && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+');
        ok = ok && id;
        expectId = false;
    }
    // expectId is still true after a trailing operator, which rejects "MIT OR"; count rejects
    // empty text. Only the form is checked, not whether the identifier exists.
    if (ok && count > 0 && !expectId) return "";
    return "the setting \"license\" must be an SPDX licence identifier, such as \"MIT\", \"CC-BY-4.0\" or "
           "\"GPL-3.0-or-later\" (see https://spdx.org/licenses/); it is \"" + singleLine(textAsUtf8(license), 80) + "\"";
}

std::string extendedDescription(const std::string& paragraph, size_t width) {
    std::istringstream words(singleLine(textAsUtf8(paragraph), 4000));
    std::string out, line;
    for (std::string word; words >> word;) {
        // width leaves out the leading space that marks a continuation line. At width 10, "one two
        // three" breaks before "three", since 7 + 1 + 5 is over 10. A word longer than width gets
        // a line of its own, uncut.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += " " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += " " + line + "\n";
    return out;
}

std::string desktopEntryValue(const std::string& text) {
    std::string out;
    for (char c : singleLine(text)) {
        // Desktop entries use the backslash for escapes: a single one before an "n" would be read
        // as a line break.
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace orv
