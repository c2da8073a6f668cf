#pragma once
// What the GL driver is, as far as rendering choices depend on it. Asked once per process, with a
// context current (every context of the process comes from the same driver).
#include <string>

namespace orv {

// Whether a GL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe, swrast,
// Windows' "GDI Generic"): the CPU shades every fragment.
bool isSoftwareRasteriser(const std::string& renderer);
// Whether the driver is a software rasteriser, asked before any window exists: a context of its
// own is made for the question and dropped.
bool probeSoftwareRasteriser();

// The anisotropy textures are given: the strongest the driver offers, or 1 (off) when the driver
// offers none or is a software rasteriser, where anisotropic filtering multiplies the cost of
// every textured pixel four to six times. The first call reads the driver.
float textureAnisotropy();

// The engine's start-up line about the driver: on a software rasteriser, that anisotropic
// filtering is off ("Software rasteriser (<renderer>): anisotropic filtering off").
void reportGraphicsDriver();

// The two choices above for a driver known by its renderer string and the strongest anisotropy it
// offers (0 or 1 when it has none): the anisotropy textures get, and the start-up line ("" for
// none, without its line end).
float anisotropyFor(const std::string& renderer, float strongestOffered);
std::string driverReport(const std::string& renderer);

}  // namespace orv
