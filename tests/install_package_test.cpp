// `cmake --install` and the Debian package: the installed orv writes and runs a new game from a
// folder far from the checkout, and the package holds the same files.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "TemplateGame.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// The build folder is the orv binary's.
std::string buildDir() { return fs::path(ORV_BINARY).parent_path().string(); }

// What an install puts under the prefix (a selection: one file of each kind).
constexpr const char* kInstalled[] = {
    "bin/orv",
    "bin/orv_autopilot",
    "share/orv/template/lua/settings.lua",
    "share/orv/template/lua/scene.lua",
    "share/orv/template/lua/components/crate.lua",
    "share/orv/template/shaders/litsn.vs",
    "share/orv/template/meshes/error.obj",
    "share/orv/template/textures/error.dds",
    "share/orv/template/sounds/error.wav",
    "share/orv/shaders/litsn.vs",
    "share/orv/shaders/lighting.glsl",
    "share/doc/orv/README.md",
    "share/doc/orv/scripting.md",
    "share/doc/orv/settings.md",
    "share/doc/orv/assets.md",
    "share/doc/orv/tools.md",
    "share/doc/orv/walkthrough.md",
};

}  // namespace

TEST(Install, TheInstalledOrvWritesAndRunsANewGameFromAnywhere) {
    GameFolder work;
    const std::string prefix = work.path() + "/prefix";
    std::string log = work.path() + "/install.log";
    ASSERT_EQ(std::system(("cmake --install " + shellQuoted(buildDir()) + " --prefix " + shellQuoted(prefix) + " >" +
                           shellQuoted(log) + " 2>&1")
                              .c_str()),
              0)
        << readText(log);
    for (const char* file : kInstalled) EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / file)) << file;
    // No font is shipped: the new game copies the system's.
    EXPECT_FALSE(fs::exists(fs::path(prefix) / "share/orv/template/fonts"));

    // From a folder outside the checkout and the build, with the installed binary only.
    const std::string home = work.path() + "/home";
    fs::create_directories(home);
    const std::string orv = prefix + "/bin/orv";
    EngineRun made = runProgram(orv, home, "--new mygame", home + "/new");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EXPECT_TRUE(fs::is_regular_file(fs::path(home) / "mygame/fonts/arial.ttf"));

    EngineRun run = playUntil(orv, home, "mygame", "install-test", home + "/play", {kFirstLanding});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    expectLines(run, {"[crate] ready", kFirstLanding});
    EXPECT_EQ(run.out.find("Error loading"), std::string::npos) << run.out;
}

TEST(Install, TheDebianPackageHoldsTheInstalledFiles) {
    GameFolder work;
    const std::string out = work.path() + "/packages";
    std::string log = work.path() + "/cpack.log";
    ASSERT_EQ(std::system(("cpack -G DEB --config " + shellQuoted(buildDir() + "/CPackConfig.cmake") + " -B " +
                           shellQuoted(out) + " >" + shellQuoted(log) + " 2>&1")
                              .c_str()),
              0)
        << readText(log);
    std::string deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << readText(log);
    EXPECT_EQ(fs::path(deb).filename().string().rfind("orv_", 0), 0u) << deb;

    std::string contents = capture("dpkg-deb -c " + shellQuoted(deb)) + "\n";
    for (const char* file : kInstalled)
        EXPECT_NE(contents.find(std::string("./usr/") + file + "\n"), std::string::npos) << file << "\n" << contents;
    EXPECT_EQ(contents.find(".ttf"), std::string::npos) << "a font file is packed";
    // Nothing outside /usr, and no test or benchmark program.
    EXPECT_EQ(contents.find("_test"), std::string::npos);
    EXPECT_EQ(contents.find("_bench"), std::string::npos);

    std::string depends = capture("dpkg-deb -f " + shellQuoted(deb) + " Depends");
    for (const char* needed : {"fonts-liberation", "libsfml-graphics", "liblua5.3", "libbullet", "libopenal"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
}
