#include "core/Utf8.h"

namespace orv {

bool isUtf8(std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in: narrower than
        // 80..BF after E0 and F0 (shorter forms exist: overlong), ED (surrogates) and F4 (above
        // U+10FFFF). C0, C1 and F5 to FF never start a character; 80 to BF only continue one.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - at < length) return false;
        if (at[1] < low || at[1] > high) return false;
        for (int i = 2; i < length; ++i)
            if (at[i] < 0x80 || at[i] > 0xBF) return false;
        at += length;
    }
    return true;
}

}  // namespace orv
