/*
 * Finds the version in the changelog and the folder of the built manual pages.
 */
#include "Release.h"

#include <regex>

#include "EngineCommand.h"
#include "GameFolder.h"

namespace orv::test {

std::string releaseVersion() {
    const std::string changelog = readText(sourceDir() + "/cmake/changelog");
    static const std::regex top(R"(^orv \(([^)]+)\) )");
    std::smatch m;
    // Empty when no entry matches.
    return std::regex_search(changelog, m, top) ? m.str(1) : "";
}

std::string manualPageDir() { return ORV_MAN_DIR; }

}  // namespace orv::test
