/*
 * Turns recorded frames into the bytes of a recording and back. The encoders return separate
 * pieces, which make a readable file only when joined as header, frames, then end marker with the
 * matching frame count. Decoding walks the whole buffer with one bounded reader, and a frame joins
 * the result only after its checksum, its stream shapes and its gamepad readings have passed.
 * Bytes that merely stop early are told apart from bytes that are wrong, because the caller may
 * keep the whole frames of the former.
 */
#include "input/InputTape.h"

#include <cstring>

#include "input/PadDevice.h"

namespace orv {

namespace {

constexpr char kMagic[] = "ORVINPUT";
constexpr char kFrameMark[] = "FRAM";
constexpr char kEndMark[] = "END.";

// Shifting, rather than copying the word's memory, puts the lowest byte first on any machine: 258
// is written as 2, 1, 0, 0.
void putWord(std::string& out, uint32_t w) {
    char b[4] = {static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF), static_cast<char>((w >> 16) & 0xFF),
                 static_cast<char>((w >> 24) & 0xFF)};
    out.append(b, 4);
}

uint32_t fnv1a(const char* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        // A plain char may be signed, and byte 0x80 would then widen to 0xFFFFFF80 and disturb the
        // upper bits, so checksums would differ between platforms.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h;
}

// A bounded reader over the file's bytes.
struct Reader {
    const std::string& bytes;
    size_t pos = 0;
    // Needs pos to stay within the buffer, or the subtraction wraps to a huge size. word and mark
    // keep to that by moving pos only after finding four bytes left.
    size_t left() const { return bytes.size() - pos; }
    bool word(uint32_t& w) {
        if (left() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        w = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
            static_cast<uint32_t>(p[3]) << 24;
        pos += 4;
        return true;
    }
    // A mismatch leaves pos where it was, so decodeTape can try the end marker and then the frame
    // marker at the same place.
    bool mark(const char* m) {
        if (left() < 4 || std::memcmp(bytes.data() + pos, m, 4) != 0) return false;
        pos += 4;
        return true;
    }
};

// Each stream's reads have a fixed size; flags are 0 or 1 and events of a known kind.
const char* checkStream(TapeStream s, const std::vector<uint32_t>& words) {
    switch (s) {
        case TapeStream::FrameTime:
            return words.size() == 1 ? nullptr : "a frame time must be one word";
        case TapeStream::Events:
            if (words.size() % 3 != 0) return "window events must be 3 words each";
            for (size_t i = 0; i < words.size(); i += 3)
                if (words[i] > static_cast<uint32_t>(TapeEvent::Resize)) return "unknown window event kind";
            return nullptr;
        case TapeStream::Focus:
            for (uint32_t w : words)
                if (w > 2) return "a focus read is neither 0, 1 nor 2";
            return nullptr;
        case TapeStream::MouseButton:
            for (uint32_t w : words)
                if (w > 1) return "a flag is neither 0 nor 1";
            return nullptr;
        case TapeStream::Keyboard:
            if (words.size() % 4 != 0) return "keyboard reads must be 4 words each";
            // The fourth word of a read holds keys 96 to 100 in bits 0 to 4, so nothing may remain
            // after shifting by 5: key 100 alone is 16 and passes, while 32 would be key 101.
            for (size_t i = 3; i < words.size(); i += 4)
                if (words[i] >> (101 - 96) != 0) return "keyboard read names a key beyond 100";
            return nullptr;
        case TapeStream::Mouse:
        case TapeStream::WindowPlace:
        case TapeStream::WindowSize:
            return words.size() % 2 == 0 ? nullptr : "positions and sizes must be 2 words each";
        // Clock words may have any value; gamepad words are left to decodePads, which needs the
        // state from earlier readings.
        default:
            return nullptr;
    }
}

}  // namespace

std::string encodeTapeHeader() {
    std::string out(kMagic, 8);
    putWord(out, kTapeVersion);
    putWord(out, kTapeStreams);
    return out;
}

std::string encodeTapeFrame(const TapeFrame& frame) {
    std::string body;
    // An empty stream still writes its zero count, since the reader finds streams by order alone.
    // A frame without any reads takes 48 bytes: marker, ten counts and checksum.
    for (const auto& stream : frame.streams) {
        putWord(body, static_cast<uint32_t>(stream.size()));
        for (uint32_t w : stream) putWord(body, w);
    }
    std::string out(kFrameMark, 4);
    out += body;
    putWord(out, fnv1a(body.data(), body.size()));
    return out;
}

std::string encodeTapeEnd(uint32_t frameCount) {
    std::string out(kEndMark, 4);
    putWord(out, frameCount);
    return out;
}

bool decodeTape(const std::string& bytes, std::vector<TapeFrame>& frames, std::string& error, bool* cutShort,
                uint32_t* versionRead) {
    frames.clear();
    if (cutShort != nullptr) *cutShort = false;
    Reader in{bytes};
    auto fail = [&](const std::string& why) {
        error = why;
        frames.clear();
        return false;
    };
    // The bytes stop before the end marker is complete: the run that wrote them did not finish.
    auto cut = [&](const std::string& why) {
        // The frame being read when the bytes ran out is not in the list yet, so what is kept
        // consists of whole, checked frames.
        if (cutShort == nullptr || frames.empty()) return fail(why);
        *cutShort = true;
        return true;
    };
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) return fail("not an orv input recording");
    in.pos = 8;
    uint32_t version = 0, streams = 0;
    if (!in.word(version) || !in.word(streams)) return fail("truncated: the header is incomplete");
    if (version != kTapeVersion && version != kTapeVersionWithoutPads)
        return fail("recording format version " + std::to_string(version) + ", this engine reads versions " +
                    std::to_string(kTapeVersionWithoutPads) + " and " + std::to_string(kTapeVersion));
    const int fileStreams = version == kTapeVersion ? kTapeStreams : kTapeStreamsWithoutPads;
    if (streams != static_cast<uint32_t>(fileStreams))
        return fail("damaged header: " + std::to_string(streams) + " streams per frame");
    if (versionRead != nullptr) *versionRead = version;
    // The pads as the readings so far left them: a reading names a pad's identity only when it
    // changes, so the check follows them from frame to frame.
    PadReadings pads;

    while (true) {
        std::string where = "frame " + std::to_string(frames.size() + 1);
        if (in.left() == 0)
            return cut("truncated after " + std::to_string(frames.size()) +
                       " frames: the end marker is missing (the recording did not finish)");
        if (in.mark(kEndMark)) {
            uint32_t count = 0;
            if (!in.word(count)) return cut("truncated inside the end marker");
            if (count != frames.size())
                return fail("damaged: the end marker counts " + std::to_string(count) + " frames, the file holds " +
                            std::to_string(frames.size()));
            if (in.left() != 0) return fail("damaged: " + std::to_string(in.left()) + " bytes after the end marker");
            return true;
        }
        if (!in.mark(kFrameMark)) {
            // mark also fails when fewer than four bytes remain: 3 leftover bytes are a cut, 4
            // wrong ones are damage.
            if (in.left() < 4) return cut("truncated at the start of " + where);
            return fail("damaged at " + where + ": no frame marker at byte " + std::to_string(in.pos));
        }
        size_t bodyStart = in.pos;
        TapeFrame frame;
        for (int s = 0; s < fileStreams; ++s) {
            uint32_t count = 0;
            if (!in.word(count)) return cut("truncated inside " + where);
            // Checked before resize, so a huge count cannot ask for gigabytes, and by dividing,
            // since count * 4 could overflow. With 10 bytes left two words fit, and a count of 3
            // stops here. The reads below therefore cannot fail.
            if (count > in.left() / 4) return cut("truncated inside " + where);
            auto& stream = frame.streams[static_cast<size_t>(s)];
            stream.resize(count);
            for (uint32_t i = 0; i < count; ++i) in.word(stream[i]);
        }
        size_t bodyEnd = in.pos;
        uint32_t sum = 0;
        if (!in.word(sum)) return cut("truncated inside " + where);
        if (sum != fnv1a(bytes.data() + bodyStart, bodyEnd - bodyStart))
            return fail("damaged at " + where + ": its checksum does not match");
        for (int s = 0; s < kTapeStreams; ++s)
            if (const char* why = checkStream(static_cast<TapeStream>(s), frame.streams[static_cast<size_t>(s)]))
                return fail("damaged at " + where + ": " + why);
        const auto& padWords = frame[TapeStream::Gamepads];
        // decodePads moves pos past at least one word whenever it succeeds, so the loop ends.
        for (size_t pos = 0; pos < padWords.size();) {
            std::string why;
            if (!decodePads(padWords, pos, pads, why)) return fail("damaged at " + where + ": " + why);
        }
        frames.push_back(std::move(frame));
    }
}

}  // namespace orv
