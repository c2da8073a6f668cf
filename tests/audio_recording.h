#pragma once
// Support for the audio tests: each scenario runs in a child process of its own (one OpenAL device
// per process, chosen through ALSOFT_CONF before it opens), with its console lines captured and
// the mix recorded by OpenAL Soft's wave-file backend; the recording is read back for checks.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"
#include "Time.h"
#include "core/AudioDevice.h"
#include "core/ScriptSounds.h"

namespace orv::test {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A stereo recording as floats in [-1, 1].
struct Recording {
    int rate = 0;
    std::vector<float> left, right;

    double seconds() const { return rate > 0 ? static_cast<double>(left.size()) / rate : 0.0; }
    // Root mean square of one channel (0 left, 1 right) over [from, to) seconds.
    double rms(int channel, double from, double to) const {
        const std::vector<float>& x = channel == 0 ? left : right;
        size_t a = static_cast<size_t>(std::max(0.0, from) * rate), b = std::min(x.size(), static_cast<size_t>(to * rate));
        if (b <= a) return 0.0;
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(x[i]) * x[i];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    double rmsBoth(double from, double to) const { return std::hypot(rms(0, from, to), rms(1, from, to)) / std::sqrt(2.0); }
    // First time (seconds) from `from` on at which either channel exceeds the level; -1 if never.
    double onset(double level, double from = 0.0) const {
        for (size_t i = static_cast<size_t>(from * rate); i < left.size(); ++i)
            if (std::fabs(left[i]) > level || std::fabs(right[i]) > level) return static_cast<double>(i) / rate;
        return -1.0;
    }
    // The recording as a sequence of labelled stretches, each label from `classify` (rms, zero
    // crossings per second) over 20 ms windows; stretches shorter than `minWindows` windows (the
    // mixed windows at a change; for silence, the gap of a stream's start) and empty labels are
    // dropped, and equal neighbours merge. For checks of what is heard in which order, whatever
    // the machine's timing.
    std::vector<std::string> stretches(const std::function<std::string(double, double)>& classify,
                                       int minWindows = 2, int minSilenceWindows = 10) const {
        std::vector<std::string> out;
        std::string current;
        int length = 0;
        auto close = [&] {
            int needed = current == "silence" ? minSilenceWindows : minWindows;
            if (length >= needed && !current.empty() && (out.empty() || out.back() != current))
                out.push_back(current);
        };
        for (double t = 0.0; t + 0.02 <= seconds(); t += 0.02) {
            std::string label = classify(rmsBoth(t, t + 0.02), crossingRate(t, t + 0.02));
            if (label == current) {
                ++length;
                continue;
            }
            close();
            current = label;
            length = 1;
        }
        close();
        return out;
    }
    // Zero crossings per second of the left+right sum over [from, to).
    double crossingRate(double from, double to) const {
        size_t a = static_cast<size_t>(from * rate), b = std::min(left.size(), static_cast<size_t>(to * rate));
        int crossings = 0;
        for (size_t i = a + 1; i < b; ++i)
            if (((left[i - 1] + right[i - 1]) < 0.0f) != ((left[i] + right[i]) < 0.0f)) ++crossings;
        return b > a ? crossings / (static_cast<double>(b - a) / rate) : 0.0;
    }
};

// Reads a PCM (16-bit) or float (32-bit) stereo WAV. The data chunk runs to the end of the file
// when its size field was never completed.
inline Recording readWav(const std::string& path) {
    Recording rec;
    std::string bytes = slurp(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return rec;
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    int channels = 0, bits = 0, format = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        std::string id = bytes.substr(pos, 4);
        size_t size = u32(pos + 4);
        size_t body = pos + 8;
        if (id == "fmt ") {
            format = u16(body);
            channels = u16(body + 2);
            rec.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE) format = u16(body + 24);  // extensible: the sub-format's first word
        } else if (id == "data") {
            size_t end = (size == 0xFFFFFFFFu || body + size > bytes.size()) ? bytes.size() : body + size;
            size_t frame = static_cast<size_t>(channels) * (bits / 8);
            for (size_t at = body; frame > 0 && at + frame <= end; at += frame) {
                float s[2] = {0.0f, 0.0f};
                for (int c = 0; c < std::min(channels, 2); ++c) {
                    size_t p = at + static_cast<size_t>(c) * (bits / 8);
                    if (format == 3 && bits == 32) {
                        std::memcpy(&s[c], bytes.data() + p, 4);
                    } else if (bits == 16) {
                        int16_t v;
                        std::memcpy(&v, bytes.data() + p, 2);
                        s[c] = v / 32768.0f;
                    }
                }
                rec.left.push_back(s[0]);
                rec.right.push_back(channels == 1 ? s[0] : s[1]);
            }
            break;
        }
        pos = body + size + (size & 1);
    }
    return rec;
}

// A scratch folder with sounds made by sox, an OpenAL Soft configuration and the run's outputs.
class AudioScratch {
public:
    AudioScratch() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orv-audio-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) _dir = tmpl + "/";
    }
    ~AudioScratch() {
        if (std::getenv("ORV_KEEP_TEST_FOLDERS") == nullptr) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
        }
    }
    const std::string& dir() const { return _dir; }
    std::string path(const std::string& name) const { return _dir + name; }

    // Writes a sound with sox: `synth` holds sox's effect arguments, e.g. "synth 0.5 sine 440".
    bool makeSound(const std::string& name, const std::string& synth, int channels = 1, int bits = 16) const {
        std::string command = "sox -q -n -r 44100 -c " + std::to_string(channels) + " -b " + std::to_string(bits) +
                              " '" + path(name) + "' " + synth;
        return std::system(command.c_str()) == 0;
    }

    // Configuration for the wave-file backend, with extra lines for [general] (e.g. "hrtf = false").
    std::string waveConfig(const std::string& general = "") const {
        std::string conf = path("alsoft.conf");
        std::ofstream(conf) << "[general]\ndrivers = wave\n" << general << "\n[wave]\nfile = " << path("mix.wav") << "\n";
        return conf;
    }
    Recording recording() const { return readWav(path("mix.wav")); }

private:
    std::string _dir;
};

struct ChildRun {
    int exitCode = -1;
    std::string out, err;
    bool hasLine(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }
    int count(const std::string& text) const {
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
        return n;
    }
};

// Runs the scenario in a child process: the OpenAL configuration (a file for ALSOFT_CONF, or ""
// for the null backend, or a driver list "drivers:NAME"), "sndDir" = the scratch folder, then
// initAudio and the scenario; stdout and stderr go to files that are returned.
inline ChildRun runAudioChild(const AudioScratch& scratch, const std::string& config, const std::function<void()>& scenario) {
    std::string outPath = scratch.path("out.txt"), errPath = scratch.path("err.txt");
    std::cout.flush();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_CONF");
        if (config.rfind("drivers:", 0) == 0)
            setenv("ALSOFT_DRIVERS", config.substr(8).c_str(), 1);
        else if (!config.empty())
            setenv("ALSOFT_CONF", config.c_str(), 1);
        else
            setenv("ALSOFT_DRIVERS", "null", 1);
        setSetting("sndDir", scratch.dir());
        initAudio();
        scenario();
        // Releasing SFML's objects closes the shared device, which completes the recording.
        closeScriptAudio();
        std::cout.flush();
        std::fflush(nullptr);
        _exit(0);
    }
    ChildRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}

// Registers new objects and starts new components, as the frame loop does.
inline void registerAndStart() { Registry::instance().registerAndStart(); }

// Runs fixed steps in real time for the given seconds (the recording runs in real time too).
inline void stepFor(double seconds) {
    using clock = std::chrono::steady_clock;
    auto end = clock::now() + std::chrono::duration<double>(seconds);
    auto next = clock::now();
    while (clock::now() < end) {
        Registry::instance().walkRoots([](GameObject* o) { o->fixedUpdate(); });
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kFixedStep));
        std::this_thread::sleep_until(next);
    }
}

}  // namespace orv::test
