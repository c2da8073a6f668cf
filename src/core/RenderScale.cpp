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
std::unique_ptr<DynamicResolution> dynamic;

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

}  // namespace

DynamicResolution::DynamicResolution(float maxScale, float minScale, float targetMs)
    : _max(maxScale), _min(minScale), _targetMs(targetMs), _scale(maxScale) {}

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

void configureRenderScale() {
    fixedScale = 1.f;
    dynamic.reset();
    if (std::optional<float> scale = readNumber("renderScale", "1", 1.f))
        fixedScale = clampSetting("renderScale", *scale, kLowestScale, 1.f);

    std::optional<float> target = readNumber("targetFrameTime", "none (dynamic resolution off)", std::nanf(""));
    if (!target || std::isnan(*target)) return;
    if (*target <= 0.f) {
        std::cout << "Setting \"targetFrameTime\" is not a positive time (" << *target << "), dynamic resolution off"
                  << std::endl;
        return;
    }
    float floor = std::min(0.5f, fixedScale);
    if (std::optional<float> wanted = readNumber("minRenderScale", "0.5", 0.5f))
        floor = clampSetting("minRenderScale", *wanted, kLowestScale, fixedScale);
    dynamic = std::make_unique<DynamicResolution>(fixedScale, floor, *target);
}

float renderScale() { return dynamic ? dynamic->scale() : fixedScale; }

void noteFrameTime(float seconds) {
    if (dynamic) dynamic->addFrame(seconds);
}

const DynamicResolution* dynamicResolution() { return dynamic.get(); }

}  // namespace orv
