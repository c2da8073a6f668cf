#pragma once
// A GL context for tests that draw or upload in-process.
#include <SFML/Window/Context.hpp>
#include <memory>

namespace orv::test {

// Makes a context current and keeps the GL driver library loaded until the process ends. SFML
// unloads the driver with its last context; anything the driver leaked then points into a library
// that is gone, and LeakSanitizer can neither name nor suppress it.
std::unique_ptr<sf::Context> makeGlContext();

}  // namespace orv::test
