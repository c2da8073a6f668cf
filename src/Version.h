#pragma once
// The engine's version, as the package and `orv --version` give it ("0.1.0"). The build takes it
// from the newest entry of cmake/changelog; anything that shows the engine's version (the bundles,
// the manual pages) asks here rather than keeping a copy.

namespace orv {

const char* engineVersion();

}  // namespace orv
