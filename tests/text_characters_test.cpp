// The characters a script's text stands for: well-formed UTF-8 is decoded, any other bytes are
// read one character per byte as Latin-1. setText and util.textSize both go through this.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/TextComponent.h"
#include "core/Utf8.h"

using orv::TextComponent;

namespace {

// The elements of an sf::String are whole code points, so a four-byte sequence gives one entry,
// not two UTF-16 halves, and can be compared directly with the expected lists.
std::vector<unsigned> codePoints(const std::string& bytes) {
    sf::String text = TextComponent::characters(bytes);
    return std::vector<unsigned>(text.begin(), text.end());
}

// Every byte as its own character.
std::vector<unsigned> latin1(const std::string& bytes) {
    std::vector<unsigned> out;
    // The loop variable is unsigned char because, where plain char is signed, byte 0xE8 would
    // widen to 0xFFFFFFE8 instead of 0xE8.
    for (unsigned char byte : bytes) out.push_back(byte);
    return out;
}

}  // namespace

// The named boundary cases sit on both sides of each change of sequence length: "\xC2\x80" carries
// the bits 00010 and 000000, which give 0x80, the first value that needs two bytes.
TEST(TextCharacters, WellFormedUtf8IsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<unsigned> expected;
    } cases[] = {
        {"empty", "", {}},
        {"ASCII", "Coins 3", {'C', 'o', 'i', 'n', 's', ' ', '3'}},
        {"NUL inside", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"Latin", "Pi\xC3\xA8" "ces", {'P', 'i', 0xE8, 'c', 'e', 's'}},
        {"Greek", "\xCE\xA9\xCE\xBC", {0x3A9, 0x3BC}},
        {"Cyrillic", "\xD0\x96\xD1\x83\xD0\xBA", {0x416, 0x443, 0x43A}},
        {"lowest two-byte", "\xC2\x80", {0x80}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"lowest three-byte", "\xE0\xA0\x80", {0x800}},
        {"last before the surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"first after the surrogates", "\xEE\x80\x80", {0xE000}},
        {"highest of the basic plane", "\xEF\xBF\xBF", {0xFFFF}},
        {"lowest four-byte", "\xF0\x90\x80\x80", {0x10000}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The predicate and the decoder are checked on the same bytes, so a change to one that
        // leaves them disagreeing fails here.
        EXPECT_TRUE(orv::isUtf8(c.bytes));
        EXPECT_EQ(codePoints(c.bytes), c.expected);
    }
}

// One bad sequence turns the whole string to Latin-1, not just the bad part: C3 A8 E8 must give
// the three characters C3, A8 and E8, although C3 A8 alone would decode to E8.
TEST(TextCharacters, AnythingElseIsLatin1ByteByByte) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Latin-1 word", "Pi\xE8" "ces"},
        {"every byte from 0x80", [] {
             std::string all;
             // The counter is an int so that it can pass 0xFF and end the loop; an unsigned char
             // would wrap to 0. The string holds 128 bytes.
             for (int byte = 0x80; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
             return all;
         }()},
        {"stray continuation byte", "a\x80" "b"},
        {"overlong two-byte (C0)", "\xC0\xA9"},
        {"overlong two-byte (C1)", "\xC1\xBF"},
        {"overlong three-byte", "\xE0\x80\xAF"},
        {"overlong three-byte, highest", "\xE0\x9F\xBF"},
        {"overlong four-byte", "\xF0\x80\x80\xAF"},
        {"overlong four-byte, highest", "\xF0\x8F\xBF\xBF"},
        {"high surrogate", "\xED\xA0\x80"},
        {"low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5 lead", "\xF5\x80\x80\x80"},
        {"FF byte", "ab\xFF"},
        {"cut short at the end, two-byte", "caf\xC3"},
        {"cut short at the end, three-byte", "x\xE2\x82"},
        {"cut short at the end, four-byte", "x\xF0\x9F\x98"},
        {"cut short in the middle", "\xE2\x82" "a"},
        {"a second byte that is no continuation", "\xC3" "A"},
        {"a last byte that is no continuation", "\xF0\x9F\x98" "A"},
        {"valid, then one bad byte", "\xC3\xA8\xE8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(orv::isUtf8(c.bytes));
        EXPECT_EQ(codePoints(c.bytes), latin1(c.bytes));
    }
}
