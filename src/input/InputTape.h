#pragma once
// The file format of input recordings: per frame, what the engine read from the clock, the window
// and the devices, in the order it read them.
//
// All numbers are unsigned 32-bit little-endian words.
//
//   header   "ORVINPUT" (8 bytes), version (2), number of streams per frame (10)
//   frame    "FRAM", then for each stream: word count n and n words, then a checksum word
//            (32-bit FNV-1a over the frame's bytes from the first count to the last word)
//   end      "END.", number of frames
//
// Each frame is written as it ends, so a run that does not end normally leaves its whole frames
// and no end marker; such a file is replayed up to its last whole frame.
//
// Streams, each a list of reads of one kind within the frame:
//   0 frame time    1 word: microseconds since the previous frame started
//   1 window events 3 words each: kind (0 close request, 1 resize), width, height
//   2 focus         1 word each: 1 when the focus asked about was there (for input sampling:
//                   window focused and the inspector hidden; for scripts: window focused),
//                   otherwise 0, or for input sampling 2 when the window was focused but the
//                   inspector was shown
//   3 keyboard      4 words each: bit k set when key k (0..100) was down
//   4 mouse button  1 word each: 1 when the button read was down
//   5 mouse         2 words each: cursor x, y on the desktop (signed)
//   6 window place  2 words each: window x, y on the desktop (signed)
//   7 window size   2 words each: width, height
//   8 clock         1 word each: engine clock in microseconds, as read by a script
//   9 gamepads      one reading of all pads per fixed step (see PadDevice.h for its words)
//
// Version 1, written before the gamepads were read, has the first 9 streams only; it is still
// read, and its frames come with an empty gamepad stream (a replay of it finds no pad).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum class TapeStream { FrameTime, Events, Focus, Keyboard, MouseButton, Mouse, WindowPlace, WindowSize, Clock, Gamepads, Count };
constexpr int kTapeStreams = static_cast<int>(TapeStream::Count);
constexpr uint32_t kTapeVersion = 2;
// The first version, without the gamepad stream, and its stream count.
constexpr uint32_t kTapeVersionWithoutPads = 1;
constexpr int kTapeStreamsWithoutPads = 9;

enum class TapeEvent : uint32_t { Close = 0, Resize = 1 };

struct TapeFrame {
    std::array<std::vector<uint32_t>, kTapeStreams> streams;
    std::vector<uint32_t>& operator[](TapeStream s) { return streams[static_cast<size_t>(s)]; }
    const std::vector<uint32_t>& operator[](TapeStream s) const { return streams[static_cast<size_t>(s)]; }
};

// The bytes of the header, of one frame, and of the end marker.
std::string encodeTapeHeader();
std::string encodeTapeFrame(const TapeFrame& frame);
std::string encodeTapeEnd(uint32_t frameCount);

// Reads a whole recording. On failure returns false and says why in `error` (one line, without
// the file name); nothing is read past the buffer whatever its contents.
// With `cutShort`, a recording whose bytes stop before its end marker is complete (the run that
// wrote it was killed or crashed) is read up to its last whole frame, and *cutShort is set; one
// without a whole frame is still refused. Damage (a wrong marker or checksum) is always refused.
// With `version`, receives the recording's format version.
bool decodeTape(const std::string& bytes, std::vector<TapeFrame>& frames, std::string& error, bool* cutShort = nullptr,
                uint32_t* version = nullptr);

}  // namespace orv
