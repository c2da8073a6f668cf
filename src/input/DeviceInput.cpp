#include "input/DeviceInput.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "EndRequests.h"
#include "input/InputTape.h"
#include "input/KeyboardPoll.h"
#include "input/PressLatch.h"
#include "input/PointerQuery.h"
#include "input/WindowEvents.h"
#include "Time.h"
#include "platform/Utf8Path.h"

namespace orv::devices {

namespace {

Mode currentMode = Mode::Live;
bool overlayHoldsInput = false;
// Some frame since the last overlayReleasedInput found the window focused and the overlay holding
// the input.
bool overlayHeldInput = false;

// Recording: the frame being gathered. It is written, and handed to the system, as the frame
// ends (frameEnded), so that a run that ends badly leaves every whole frame in the file.
std::ofstream recordFile;
TapeFrame recordFrame;
uint32_t recordedFrames = 0;
uint32_t lastFrameStamp = 0;
bool frameStarted = false;
bool frameWritten = false;

void writeRecordFrame() {
    recordFile << encodeTapeFrame(recordFrame);
    recordFile.flush();
    ++recordedFrames;
    recordFrame = TapeFrame();
    frameWritten = true;
}

// Replay: the whole recording, the frame in play and the read position in each of its streams.
std::vector<TapeFrame> tape;
size_t tapeFrame = 0;
std::array<size_t, kTapeStreams> readPos{};
uint64_t virtualMicros = 0;
bool fastReplay = false;
// Fast replay: when the last drawn frame began and when the next may be drawn, in real time.
sf::Clock replayWallClock;
sf::Time shownAt, nextShowAt;
bool shownOnce = false, previousFrameShown = false;
bool divergenceReported = false;
// Pads: what the recording has said of each slot so far (its identities are written on change).
PadReadings padsWritten, padsReplayed;
bool tapeHasPads = true;

void note(TapeStream s, uint32_t w) { recordFrame[s].push_back(w); }

void reportDivergence() {
    if (divergenceReported) return;
    divergenceReported = true;
    std::cout << "Replay diverged from the recording in frame " << tapeFrame + 1
              << ": the game read input that was not recorded" << std::endl;
}

// The next `n` recorded words of a stream in the current frame, or null when the replay asks
// for more than was recorded (the scene no longer does what it did): then the device's neutral
// value is used and the divergence reported once.
const uint32_t* take(TapeStream s, size_t n) {
    if (tapeFrame < tape.size()) {
        const auto& words = tape[tapeFrame][s];
        size_t& pos = readPos[static_cast<size_t>(s)];
        if (pos + n <= words.size()) {
            pos += n;
            return words.data() + pos - n;
        }
    }
    reportDivergence();
    return nullptr;
}

uint32_t liveClock() { return static_cast<uint32_t>(engineClock.getElapsedTime().asMicroseconds()); }

}  // namespace

Mode mode() { return currentMode; }

bool startRecording(const std::string& path, std::string& error) {
    recordFile.open(platform::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!recordFile) {
        error = "cannot write the recording " + path;
        return false;
    }
    recordFile << encodeTapeHeader();
    currentMode = Mode::Record;
    return true;
}

bool startReplay(const std::string& path, bool fast, std::string& error) {
    std::ifstream in(platform::pathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    bool cutShort = false;
    uint32_t version = 0;
    if (!decodeTape(bytes.str(), tape, why, &cutShort, &version)) {
        error = "cannot replay " + path + ": " + why;
        return false;
    }
    if (tape.empty()) {
        error = "cannot replay " + path + ": the recording holds no frame";
        return false;
    }
    // A recording whose run ended without finishing it (killed, crashed) holds whole frames up to
    // where it stops: those are replayed.
    if (cutShort)
        std::cout << "Replaying a recording that ended early: it stops after frame " << tape.size()
                  << " without its end marker" << std::endl;
    tapeHasPads = version != kTapeVersionWithoutPads;
    fastReplay = fast;
    currentMode = Mode::Replay;
    return true;
}

void finish() {
    if (currentMode != Mode::Record || !recordFile.is_open()) return;
    if (frameStarted && !frameWritten) writeRecordFrame();
    recordFile << encodeTapeEnd(recordedFrames);
    recordFile.close();
}

void frameEnded() {
    if (currentMode != Mode::Record || !recordFile.is_open() || !frameStarted || frameWritten) return;
    writeRecordFrame();
}

bool frameClock(uint32_t& micros) {
    switch (currentMode) {
        case Mode::Live:
            micros = liveClock();
            return true;
        case Mode::Record:
            micros = liveClock();
            // A frame that nobody said had ended ends here.
            if (frameStarted && !frameWritten) writeRecordFrame();
            recordFrame = TapeFrame();
            frameStarted = true;
            frameWritten = false;
            note(TapeStream::FrameTime, micros - lastFrameStamp);  // modulo 2^32, as the frame timer takes it
            lastFrameStamp = micros;
            return true;
        case Mode::Replay:
            if (frameStarted) ++tapeFrame;
            frameStarted = true;
            readPos = {};
            if (tapeFrame >= tape.size()) {
                if (tapeFrame == tape.size())
                    std::cout << "Replay finished: the recording has no more frames" << std::endl;
                return false;
            }
            virtualMicros += tape[tapeFrame][TapeStream::FrameTime][0];
            micros = static_cast<uint32_t>(virtualMicros);
            // At the recorded pace the frame starts no earlier than it did in the recording.
            if (!fastReplay) {
                uint64_t now = static_cast<uint64_t>(engineClock.getElapsedTime().asMicroseconds());
                if (virtualMicros > now) sf::sleep(sf::microseconds(static_cast<sf::Int64>(virtualMicros - now)));
            }
            readPos[static_cast<size_t>(TapeStream::FrameTime)] = 1;
            return true;
    }
    return false;
}

bool framePresents() {
    if (currentMode != Mode::Replay || !fastReplay) return true;
    // Real time, not the recorded clock: a drawn frame is followed by undrawn ones for at least
    // 20 times what it cost (and a quarter of a second), so drawing takes under a twentieth of the
    // replay however slow the rasteriser is, and the window still shows where the replay is. The
    // first frame is drawn (its draws warm up the rasteriser as in the recording), and the last.
    const sf::Time now = replayWallClock.getElapsedTime();
    if (previousFrameShown) {
        const sf::Time cost = now - shownAt;
        nextShowAt = now + std::max(sf::milliseconds(250), cost * 20.0f);
    }
    const bool show = !shownOnce || tapeFrame + 1 >= tape.size() || now >= nextShowAt;
    if (show) {
        shownOnce = true;
        shownAt = now;
    }
    previousFrameShown = show;
    return show;
}

uint32_t clockMicros() {
    switch (currentMode) {
        case Mode::Live:
            return liveClock();
        case Mode::Record: {
            uint32_t micros = liveClock();
            note(TapeStream::Clock, micros);
            return micros;
        }
        case Mode::Replay:
            if (const uint32_t* w = take(TapeStream::Clock, 1)) return w[0];
            return static_cast<uint32_t>(virtualMicros);
    }
    return 0;
}

namespace {

// An end of the run asked for from outside (a signal, the window or display lost) comes as a
// close request, after the window's own events; it is recorded like one, so a replay ends where
// the recorded run ended. The line saying why is printed as it is handed over.
bool outsideClose(sf::Event& event) {
    std::string line;
    if (!EndRequests::takeCloseRequest(line)) return false;
    std::cout << line << std::endl;
    event = sf::Event();
    event.type = sf::Event::Closed;
    return true;
}

// The window's next event, with its presses noted for the input sampling.
bool liveEvent(sf::Window& window, sf::Event& event) {
    if (!pollWindowEvent(window, event)) return outsideClose(event);
    notePress(event);
    return true;
}

}  // namespace

bool nextEvent(sf::Window& window, sf::Event& event) {
    switch (currentMode) {
        case Mode::Live:
            return liveEvent(window, event);
        case Mode::Record:
            if (!liveEvent(window, event)) return false;
            if (event.type == sf::Event::Closed) {
                for (uint32_t w : {static_cast<uint32_t>(TapeEvent::Close), 0u, 0u}) note(TapeStream::Events, w);
            } else if (event.type == sf::Event::Resized) {
                for (uint32_t w : {static_cast<uint32_t>(TapeEvent::Resize), event.size.width, event.size.height})
                    note(TapeStream::Events, w);
            }
            return true;
        case Mode::Replay:
            while (pollWindowEvent(window, event))
                if (event.type != sf::Event::Resized) return true;
            if (outsideClose(event)) return true;
            if (tapeFrame >= tape.size()) return false;
            {
                const auto& events = tape[tapeFrame][TapeStream::Events];
                size_t& pos = readPos[static_cast<size_t>(TapeStream::Events)];
                if (pos + 3 > events.size()) return false;
                const uint32_t* w = events.data() + pos;
                pos += 3;
                if (static_cast<TapeEvent>(w[0]) == TapeEvent::Close) {
                    event.type = sf::Event::Closed;
                } else {
                    event.type = sf::Event::Resized;
                    event.size.width = w[1];
                    event.size.height = w[2];
                }
            }
            return true;
    }
    return false;
}

void setOverlayHoldsInput(bool holds) { overlayHoldsInput = holds; }

namespace {

// A script's focus read through the recording; it shares its stream with gameHasFocus's reads,
// in the order made.
bool tapedFocus(bool live) {
    switch (currentMode) {
        case Mode::Live:
            return live;
        case Mode::Record:
            note(TapeStream::Focus, live ? 1 : 0);
            return live;
        case Mode::Replay:
            if (const uint32_t* w = take(TapeStream::Focus, 1)) return w[0] != 0;
            return false;
    }
    return false;
}

}  // namespace

bool windowFocus(const sf::Window& window) { return tapedFocus(currentMode != Mode::Replay && window.hasFocus()); }

bool gameHasFocus(bool windowFocused) {
    // Recorded as 1 when the game reads input, 0 when the window lacks the focus and 2 when the
    // window has it but the overlay holds the input: a replay needs to know when the overlay let
    // go, for the mouse sampling after it (overlayReleasedInput).
    uint32_t state = 0;
    switch (currentMode) {
        case Mode::Live:
        case Mode::Record:
            state = !windowFocused ? 0 : overlayHoldsInput ? 2 : 1;
            if (currentMode == Mode::Record) note(TapeStream::Focus, state);
            break;
        case Mode::Replay:
            if (const uint32_t* w = take(TapeStream::Focus, 1)) state = w[0];
            break;
    }
    if (state == 2) overlayHeldInput = true;
    const bool reads = state == 1;
    // Reading, the frame's samplings begin; presses made while the game was not reading input are
    // not the game's.
    if (reads) frameBegins();
    else dropPresses();
    return reads;
}

bool overlayReleasedInput() {
    const bool released = overlayHeldInput;
    overlayHeldInput = false;
    return released;
}

void keysAndButtons(std::array<bool, 101>& keys, std::array<bool, 2>& buttons) {
    keys = {};
    buttons = {};
    switch (currentMode) {
        case Mode::Live:
        case Mode::Record: {
            const KeysAndButtons polled = pollKeysAndButtons();
            keys = sampledKeys(polled.keys);
            buttons = sampledButtons(polled.buttons);
            if (currentMode == Mode::Live) return;
            uint32_t words[4] = {};
            for (int k = 0; k < 101; ++k)
                if (keys[static_cast<size_t>(k)]) words[k / 32] |= 1u << (k % 32);
            for (uint32_t w : words) note(TapeStream::Keyboard, w);
            for (bool b : buttons) note(TapeStream::MouseButton, b ? 1 : 0);
            return;
        }
        case Mode::Replay:
            if (const uint32_t* w = take(TapeStream::Keyboard, 4))
                for (int k = 0; k < 101; ++k) keys[static_cast<size_t>(k)] = (w[k / 32] >> (k % 32)) & 1u;
            for (bool& b : buttons)
                if (const uint32_t* w = take(TapeStream::MouseButton, 1)) b = w[0] != 0;
            return;
    }
}

void gamepads(PadReadings& pads) {
    switch (currentMode) {
        case Mode::Live:
            pads = readLivePads();
            return;
        case Mode::Record:
            pads = readLivePads();
            encodePads(pads, padsWritten, recordFrame[TapeStream::Gamepads]);
            return;
        case Mode::Replay: {
            pads = PadReadings();
            if (!tapeHasPads) return;
            // The recording was checked whole when the replay started: a reading that is there
            // decodes; one that is missing is a divergence, with no pad as the neutral reading.
            std::string why;
            if (tapeFrame < tape.size()) {
                const auto& words = tape[tapeFrame][TapeStream::Gamepads];
                size_t& pos = readPos[static_cast<size_t>(TapeStream::Gamepads)];
                if (pos < words.size() && decodePads(words, pos, padsReplayed, why)) {
                    pads = padsReplayed;
                    return;
                }
            }
            reportDivergence();
            return;
        }
    }
}

namespace {

// A pair of signed values through the recording, for positions.
template <typename Read>
sf::Vector2i taped(TapeStream s, Read read) {
    switch (currentMode) {
        case Mode::Live:
            return read();
        case Mode::Record: {
            sf::Vector2i v = read();
            note(s, static_cast<uint32_t>(v.x));
            note(s, static_cast<uint32_t>(v.y));
            return v;
        }
        case Mode::Replay:
            if (const uint32_t* w = take(s, 2)) return sf::Vector2i(static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1]));
            return sf::Vector2i();
    }
    return sf::Vector2i();
}

}  // namespace

sf::Vector2i mousePosition(const sf::Window& window, sf::Vector2i* windowPos) {
    std::optional<PointerReading> reading;
    const sf::Vector2i mouse = taped(TapeStream::Mouse, [&] { return reading.emplace(window).desktop(); });
    if (windowPos != nullptr) *windowPos = taped(TapeStream::WindowPlace, [&] { return reading->windowPlace(window); });
    return mouse;
}

sf::Vector2i windowPosition(const sf::Window& window) {
    return taped(TapeStream::WindowPlace, [&] { return windowPlaceOf(window); });
}

sf::Vector2u windowSize(const sf::Window& window) {
    sf::Vector2i v = taped(TapeStream::WindowSize, [&] {
        sf::Vector2u s = window.getSize();
        return sf::Vector2i(static_cast<int>(s.x), static_cast<int>(s.y));
    });
    return sf::Vector2u(static_cast<unsigned>(v.x), static_cast<unsigned>(v.y));
}

bool moveMouse(sf::Vector2i position, sf::Vector2i current) {
    if (currentMode == Mode::Replay) return false;
    // While the mouse is locked and still, the cursor is already where the lock puts it: a warp to
    // the same place moves nothing and makes no event, but would still be a request every frame.
    if (position != current) sf::Mouse::setPosition(position);
    return true;
}

}  // namespace orv::devices
