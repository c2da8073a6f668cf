#include "core/RenderScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Settings.h"

namespace orv {

namespace {

constexpr float kLowestScale = 0.25f;

float fixedScale = 1.f;
UpscaleFilter filter = UpscaleFilter::Sharp;
std::unique_ptr<DynamicResolution> dynamic;
bool softwareDriver = false;

// The largest grid scale not above `scale` (a hair of tolerance for float steps).
float gridDown(float scale) {
    return std::floor(scale / DynamicResolution::kStep + 1e-3f) * DynamicResolution::kStep;
}

float median(std::vector<float> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A number setting: nullopt when the settings file leaves it out, the default with a console line
// when its text is not a finite number.
std::optional<float> readNumber(const char* key, const char* fallbackText, float fallback) {
    const std::string text = getSetting(key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) {
        std::cout << "Setting \"" << key << "\" is not a number (" << text << "), using " << fallbackText << std::endl;
        return fallback;
    }
    return value;
}

float clampSetting(const char* key, float value, float lo, float hi) {
    const float clamped = std::clamp(value, lo, hi);
    if (clamped != value)
        std::cout << "Setting \"" << key << "\" is outside " << lo << " ... " << hi << " (" << value << "), using "
                  << clamped << std::endl;
    return clamped;
}

// "sharp" or "bilinear". Any other text says so on the console and takes "sharp": the setting
// exists to keep the plain stretch on request, so only the exact word asks for it.
UpscaleFilter readFilter() {
    const std::string text = getSetting("upscaleFilter");
    if (text.empty() || text == "sharp") return UpscaleFilter::Sharp;
    if (text == "bilinear") return UpscaleFilter::Bilinear;
    std::cout << "Setting \"upscaleFilter\" is neither \"sharp\" nor \"bilinear\" (" << text << "), using \"sharp\""
              << std::endl;
    return UpscaleFilter::Sharp;
}

}  // namespace

DynamicResolution::DynamicResolution(float maxScale, float minScale, float targetMs, float startScale)
    : _max(maxScale), _min(minScale), _targetMs(targetMs), _scale(std::clamp(startScale, minScale, maxScale)) {}

bool DynamicResolution::addFrame(float seconds) {
    _clock += seconds;
    if (_skip > 0) {
        --_skip;
        return false;
    }
    _windowMs.push_back(seconds * 1000.f);
    _windowSeconds += seconds;
    if (_windowSeconds < kDecisionSeconds || static_cast<int>(_windowMs.size()) < kMinFrames) return false;

    const float medianMs = median(_windowMs);
    _lastMedianMs = medianMs;
    _windowMs.clear();
    _windowSeconds = 0.f;

    // The pixel count goes with the square of the scale, and the frame time with it.
    const float wanted = _scale * std::sqrt(_targetMs * kAim / std::max(medianMs, 1e-3f));
    float next = _scale;
    if (medianMs > _targetMs && _scale > _min) {
        if (_clock - _tooSlowAt >= kMemorySeconds || _scale < _tooSlowScale) _tooSlowScale = _scale;
        _tooSlowAt = _clock;
        next = std::max(_min, std::min(gridDown(wanted), gridDown(_scale - kStep * 0.5f)));
        // Frame times are not always in proportion to the pixels (a display's refresh holds them
        // to whole periods): a scale lately found fast enough is a better guess than the model's.
        if (_clock - _goodAt < kMemorySeconds && _goodScale < _scale && _goodScale > next) next = _goodScale;
    } else if (medianMs < _targetMs * kUpHeadroom && _scale < _max) {
        next = std::min(_max, gridDown(_scale + kStep * 1.5f));
        // Not back to a scale lately found too slow, unless the frames are now so fast that the
        // scene must have changed.
        const bool remembered = _clock - _tooSlowAt < kMemorySeconds && medianMs >= _targetMs * kChangedLoad;
        if (remembered && next >= _tooSlowScale - kStep * 0.5f) next = _scale;
    }
    if (medianMs <= _targetMs) {
        _goodScale = _scale;
        _goodAt = _clock;
    }
    if (next == _scale) return false;
    _scale = next;
    _skip = kSettleFrames;
    return true;
}

void configureRenderScale(bool (*softwareRasteriser)()) {
    fixedScale = 1.f;
    dynamic.reset();
    softwareDriver = false;
    filter = readFilter();
    if (std::optional<float> scale = readNumber("renderScale", "1", 1.f))
        fixedScale = clampSetting("renderScale", *scale, kLowestScale, 1.f);

    std::optional<float> target = readNumber("targetFrameTime", "none (dynamic resolution off)", std::nanf(""));
    if (target && *target <= 0.f) {
        std::cout << "Setting \"targetFrameTime\" is not a positive time (" << *target << "), dynamic resolution off"
                  << std::endl;
        target.reset();
    }
    const bool dynamicOn = target && !std::isnan(*target);
    // Asking the driver costs a context of its own: only when the scene is drawn scaled.
    if (softwareRasteriser != nullptr && (dynamicOn || fixedScale < 1.f)) softwareDriver = softwareRasteriser();
    if (!dynamicOn) return;

    float floor = std::min(0.5f, fixedScale);
    if (std::optional<float> wanted = readNumber("minRenderScale", "0.5", 0.5f))
        floor = clampSetting("minRenderScale", *wanted, kLowestScale, fixedScale);
    // A software rasteriser's frames cost in proportion to the pixels, and its first frames at the
    // full size are the slowest of the run: there the scale starts at the floor and rises while
    // frames allow, so play never meets them. Starting there also makes the driver build its
    // shader code for the off-screen picture while the game loads, not in the first frame after
    // the first step down (on llvmpipe that frame took seconds). Other drivers start at the top.
    const float start = softwareDriver ? floor : fixedScale;
    dynamic = std::make_unique<DynamicResolution>(fixedScale, floor, *target, start);
}

float renderScale() { return dynamic ? dynamic->scale() : fixedScale; }

UpscaleFilter upscaleFilter() { return filter; }

unsigned windowAntialiasing(unsigned wanted) {
    // A software rasteriser shades and stores every sample of a multisampled window, and resolves
    // it at each present: the stretch, the texts and the present cost about three times as much
    // (window_multisampling_bench), a large part of a frame at 0.5. When the scene is drawn scaled,
    // it reaches the window as one stretched, single-sampled picture, and what is drawn at the
    // window's resolution (texts, sprites, the inspector) is pixel-aligned and gains nothing from
    // it. The dynamic resolution may come back to 1, where the scene is then drawn straight to a
    // window without multisampling: on such a driver the frame rate matters more.
    const bool scaled = dynamic != nullptr || fixedScale < 1.f;
    return softwareDriver && scaled ? 0u : wanted;
}

void noteFrameTime(float seconds) {
    if (dynamic) dynamic->addFrame(seconds);
}

const DynamicResolution* dynamicResolution() { return dynamic.get(); }

}  // namespace orv
