#pragma once
// The release the checkout describes, read from its changelog as the build reads it: the version
// every place that shows one (orv --version, the package, the manual pages) must agree with.
#include <string>

namespace orv::test {

// "0.1.0" from the first line of cmake/changelog, "orv (0.1.0) unstable; urgency=medium".
std::string releaseVersion();

// The folder of the manual pages the build wrote (orv.1, orv_autopilot.1 and their .gz).
std::string manualPageDir();

}  // namespace orv::test
