#pragma once
// Telling UTF-8 text from other bytes.
#include <string_view>

namespace orv {

// Whether the bytes are well-formed UTF-8: every character in its shortest form, no surrogate
// halves (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut short and no stray
// continuation byte. Plain ASCII (and the empty text) is UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace orv
