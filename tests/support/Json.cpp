/*
 * Parses a text into a JsonValue tree by recursive descent. One cursor, shared by the reading
 * methods, moves forward through the text; value() looks at the next character to choose a branch
 * and calls itself for array items and object members. A failure records its message and returns
 * false through every level, so parsing stops at the first problem. parseJson then checks that
 * only blanks follow the value.
 */
#include "Json.h"

#include <cctype>
#include <cstdlib>

namespace orv::test {

namespace {

struct Reader {
    const std::string& s;
    size_t at = 0;
    std::string error;

    // Keeps the first message only and returns false, so callers can write "return fail(...)". The
    // byte is where the cursor stands, which may lie after the start of the faulty token.
    bool fail(const std::string& what) {
        if (error.empty()) error = what + " at byte " + std::to_string(at);
        return false;
    }
    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }
    // The cursor must not be past the end, or compare() throws. A text cut short, such as "tru",
    // compares unequal and fails.
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s.compare(at, n, word) != 0) return fail("unexpected text");
        at += n;
        return true;
    }
    // Appends the decoded characters to out and leaves the cursor after the closing quote.
    bool string(std::string& out) {
        if (at >= s.size() || s[at] != '"') return fail("expected a string");
        ++at;
        while (at < s.size() && s[at] != '"') {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
            // characters; they are copied unchanged.
            unsigned char c = static_cast<unsigned char>(s[at]);
            if (c < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                ++at;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported below as an
            // unterminated string.
            if (++at >= s.size()) break;
            char e = s[at++];
            switch (e) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (at + 4 > s.size()) return fail("short \\u escape");
                    for (int i = 0; i < 4; ++i)
                        if (!std::isxdigit(static_cast<unsigned char>(s[at + static_cast<size_t>(i)]))) return fail("bad \\u escape");
                    unsigned code = static_cast<unsigned>(std::strtoul(s.substr(at, 4).c_str(), nullptr, 16));
                    at += 4;
                    out += code < 0x80 ? static_cast<char>(code) : '?';
                    break;
                }
                default: return fail("bad escape");
            }
        }
        if (at >= s.size()) return fail("unterminated string");
        ++at;
        return true;
    }
    bool number(double& out) {
        size_t start = at;
        if (at < s.size() && s[at] == '-') ++at;
        // Tells whether at least one digit was consumed, which rejects "-", "1." and "1e".
        auto digits = [&] {
            size_t from = at;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
            return at > from;
        };
        // A leading zero stands alone: "01" reads as 0 and leaves the "1" for the caller to
        // reject.
        if (at < s.size() && s[at] == '0') ++at;
        else if (!digits()) return fail("bad number");
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (!digits()) return fail("bad fraction");
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
            if (!digits()) return fail("bad exponent");
        }
        out = std::strtod(s.substr(start, at - start).c_str(), nullptr);
        return true;
    }
    bool value(JsonValue& v, int depth) {
        // Bounds the recursion. The outermost value has depth 0, so 65 nested arrays pass and a
        // 66th fails.
        if (depth > 64) return fail("nested too deep");
        blanks();
        if (at >= s.size()) return fail("expected a value");
        char c = s[at];
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++at;
            blanks();
            if (at < s.size() && s[at] == '}') return ++at, true;
            for (;;) {
                blanks();
                std::string key;
                if (!string(key)) return false;
                blanks();
                if (at >= s.size() || s[at] != ':') return fail("expected ':'");
                ++at;
                if (!value(v.members[key], depth + 1)) return false;
                blanks();
                // After a comma the loop demands another key, so a trailing comma fails with
                // "expected a string".
                if (at < s.size() && s[at] == ',') { ++at; continue; }
                if (at < s.size() && s[at] == '}') return ++at, true;
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++at;
            blanks();
            if (at < s.size() && s[at] == ']') return ++at, true;
            for (;;) {
                // The item is added before it is parsed, so a failed parse leaves a partly filled
                // one behind.
                v.items.emplace_back();
                if (!value(v.items.back(), depth + 1)) return false;
                blanks();
                if (at < s.size() && s[at] == ',') { ++at; continue; }
                if (at < s.size() && s[at] == ']') return ++at, true;
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        // The kind is left alone, relying on a fresh JsonValue being Null already.
        if (c == 'n') return literal("null");
        // Anything unrecognised lands here too, so a stray "x" or the "]" after a trailing comma
        // is reported as "bad number".
        v.kind = JsonValue::Kind::Number;
        return number(v.number);
    }
};

}  // namespace

// Whatever out held is discarded first. On success error becomes empty; on failure out may hold
// the part read so far.
bool parseJson(const std::string& text, JsonValue& out, std::string& error) {
    Reader r{text};
    out = JsonValue();
    bool ok = r.value(out, 0);
    if (ok) {
        r.blanks();
        if (r.at != text.size()) ok = r.fail("text after the value");
    }
    error = r.error;
    return ok;
}

}  // namespace orv::test
