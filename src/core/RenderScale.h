#pragma once
// The render scale: the 3D scene is drawn at this fraction of the window's width and height and
// stretched over the window (SceneTarget.h). It is the setting "renderScale", or, with the setting
// "targetFrameTime", follows the frame time between "minRenderScale" and "renderScale"
// (DynamicResolution below). Process-wide state, read by the render pass and the tools.
#include <vector>

namespace orv {

// How the scaled picture is brought to the window's size (the setting "upscaleFilter").
enum class UpscaleFilter {
    Sharp,     // "sharp": edge-aware interpolation after a contrast-adaptive sharpen (SceneTarget.cpp)
    Bilinear,  // "bilinear": the plain bilinear stretch
};

// Keeps the median frame time under a target by moving the scale between a floor and a ceiling.
// Pure arithmetic over the frame durations it is given (the engine's deltaTime, which a replay
// plays back too), so it decides alike at any speed and in replays.
//
// It decides at most once a second, from the median of at least kMinFrames frames (one slow
// frame moves nothing). Too slow: down to the scale whose pixel count (the cost of a software
// rasteriser follows it) brings the median to 90 % of the target, at least one step, or back to
// the scale last found fast enough when that is nearer. Well under the target (below 80 % of it:
// the band between keeps it from going to and fro): up one step, but not back to a scale found
// too slow in the last kMemorySeconds (unless the median fell under half the target: the scene
// changed). Scales lie on a grid of kStep, clamped to the floor and ceiling.
class DynamicResolution {
public:
    static constexpr float kStep = 0.05f;
    static constexpr float kDecisionSeconds = 1.0f;
    static constexpr int kMinFrames = 5;
    // Frames right after a change (the off-screen target is rebuilt) say little about the new scale.
    static constexpr int kSettleFrames = 2;
    static constexpr float kUpHeadroom = 0.8f;
    static constexpr float kAim = 0.9f;
    static constexpr float kMemorySeconds = 60.0f;
    static constexpr float kChangedLoad = 0.5f;

    // Starts at startScale (clamped to the floor and ceiling; the ceiling when left out).
    // targetMs > 0; 0.25 <= minScale <= maxScale <= 1.
    DynamicResolution(float maxScale, float minScale, float targetMs, float startScale = 1.f);

    // One frame's real duration in seconds; true when the scale changed with it.
    bool addFrame(float seconds);

    float scale() const { return _scale; }
    float minScale() const { return _min; }
    float maxScale() const { return _max; }
    float targetMs() const { return _targetMs; }
    // The median the last decision looked at (0 before the first).
    float lastMedianMs() const { return _lastMedianMs; }

private:
    float _max, _min, _targetMs, _scale;
    std::vector<float> _windowMs;  // frame times since the last decision
    float _windowSeconds = 0.f;
    int _skip = kSettleFrames;     // the first frames of a run are loading frames, too
    double _clock = 0.0;           // seconds of frames seen
    float _lastMedianMs = 0.f;
    // The smallest scale found too slow, and when (seconds of frames).
    float _tooSlowScale = 2.f;
    double _tooSlowAt = -1e9;
    // The last scale whose median met the target, and when.
    float _goodScale = 0.f;
    double _goodAt = -1e9;
};

// Reads "renderScale", "minRenderScale", "targetFrameTime" and "upscaleFilter" from the settings (a console line
// for each unusable value, which then takes its default or is clamped into range). On a software
// rasteriser the dynamic resolution starts at its floor: whether the driver is one is asked of
// `softwareRasteriser` (when given) only if the scene is drawn scaled.
void configureRenderScale(bool (*softwareRasteriser)() = nullptr);
// The window's multisampling (SFML's antialiasing level) for the configured render scale: the
// level wanted, or 0 on a software rasteriser when the scene is drawn scaled.
unsigned windowAntialiasing(unsigned wanted);
// The scale the next render pass uses: 1 draws straight to the window.
float renderScale();
// The filter that stretches a scaled picture over the window ("upscaleFilter", default "sharp").
UpscaleFilter upscaleFilter();
// Tells the dynamic resolution one frame's real duration (seconds); nothing when it is off.
void noteFrameTime(float seconds);
// The dynamic resolution, or null when "targetFrameTime" is not set.
const DynamicResolution* dynamicResolution();

}  // namespace orv
