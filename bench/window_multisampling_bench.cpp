// What the window's own multisampling costs a frame drawn at a render scale below 1: the picture
// of the scene (here a 640 x 360 texture, as scale 0.5 gives at 1280 x 720) stretched over the
// window with bilinear filtering, a line of screen text over it, and the present. The same frame
// goes to two 1280 x 720 windows in turn, one with the engine's usual multisampling (antialiasing
// level 3) and one without: the raw SFML window is the baseline of the other. Counters: the
// medians (msaa_ms, single_ms) and single_over_msaa. On a software rasteriser every sample is
// shaded, stored and resolved; on a GPU the difference is small.
// Runs under a display: scripts/with-display.sh build/bench/window_multisampling_bench
#include <GL/glew.h>
#include <SFML/Graphics.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/DefaultFont.h"

namespace {

struct Frame {
    sf::RenderWindow window;
    sf::Texture picture;
    std::unique_ptr<sf::Sprite> stretched;
    sf::Font font;
    sf::Text text;

    explicit Frame(unsigned antialiasing)
        : window(sf::VideoMode(1280, 720), "orv multisampling bench", sf::Style::Default,
                 sf::ContextSettings(24, 8, antialiasing, 4, 6)) {
        window.setVerticalSyncEnabled(false);
        // A picture with detail everywhere, so the filter has work in every pixel.
        sf::Image image;
        image.create(640, 360);
        for (unsigned y = 0; y < 360; ++y)
            for (unsigned x = 0; x < 640; ++x)
                image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x * 7), static_cast<sf::Uint8>(y * 5),
                                               static_cast<sf::Uint8>((x ^ y) * 3)));
        picture.loadFromImage(image);
        picture.setSmooth(true);
        stretched = std::make_unique<sf::Sprite>(picture);
        stretched->setScale(2.f, 2.f);
        orv::loadDefaultFont(font, orv::systemSansFontFile());
        text.setFont(font);
        text.setString("WASD walk, mouse look, F flashlight. Press any key.");
        text.setCharacterSize(24);
        text.setPosition(300.f, 400.f);
    }

    double draw() {
        window.setActive(true);
        const auto t0 = std::chrono::steady_clock::now();
        window.clear();
        window.draw(*stretched);
        window.draw(text);
        window.display();
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_StretchTextPresent(benchmark::State& state) {
    Frame msaa(3), single(0);
    for (int i = 0; i < 3; ++i) {  // first use of every program outside the figures
        msaa.draw();
        single.draw();
    }
    std::vector<double> withSamples, without;
    bool msaaFirst = true;
    for (auto _ : state) {
        if (msaaFirst) {
            withSamples.push_back(msaa.draw());
            without.push_back(single.draw());
        } else {
            without.push_back(single.draw());
            withSamples.push_back(msaa.draw());
        }
        msaaFirst = !msaaFirst;
        state.SetIterationTime(withSamples.back() / 1000.0);
    }
    state.counters["msaa_ms"] = median(withSamples);
    state.counters["single_ms"] = median(without);
    state.counters["single_over_msaa"] = median(withSamples) > 0 ? median(without) / median(withSamples) : 0.0;
}
BENCHMARK(BM_StretchTextPresent)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
