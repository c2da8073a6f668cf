// `cmake --install` and the Debian package: the installed orv writes and runs a new game from a
// folder far from the checkout, and the package holds the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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
    "share/doc/orv/copyright",
    "share/doc/orv/docs/scripting.md",
    "share/doc/orv/docs/settings.md",
    "share/doc/orv/docs/assets.md",
    "share/doc/orv/docs/tools.md",
    "share/doc/orv/docs/walkthrough.md",
};

// The links between the installed README and documentation that do not lead to an installed
// file: each as "FILE: TARGET". Links to web pages do not count; an anchor is left off.
std::vector<std::string> brokenDocLinks(const fs::path& docDir) {
    std::vector<fs::path> pages{docDir / "README.md"};
    for (const auto& entry : fs::directory_iterator(docDir / "docs"))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    std::vector<std::string> broken;
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    for (const fs::path& page : pages) {
        const std::string text = readText(page.string());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), link); m != std::sregex_iterator(); ++m) {
            std::string target = (*m)[1].str();
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
            target = target.substr(0, target.find('#'));
            if (target.empty()) continue;  // an anchor on the same page
            if (!fs::exists(page.parent_path() / target))
                broken.push_back(fs::relative(page, docDir).string() + ": " + (*m)[1].str());
        }
    }
    return broken;
}

// Debian's machine-readable copyright format: its first line and a paragraph for every file.
void expectDebianCopyright(const std::string& text) {
    EXPECT_EQ(text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nFiles: *\nCopyright: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nLicense: Expat\n"), std::string::npos) << "the licence of the Dear ImGui linked in\n" << text;
}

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
    // The README's links lead to the installed documentation, and its pages' links to each other.
    const fs::path docDir = fs::path(prefix) / "share/doc/orv";
    EXPECT_EQ(brokenDocLinks(docDir), std::vector<std::string>{});
    EXPECT_EQ(readText((docDir / "docs/tools.md").string()), readText(sourceDir() + "/docs/tools.md"));
    expectDebianCopyright(readText((docDir / "copyright").string()));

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

    // Unpacked, the package's documentation links work, and its copyright file is Debian's.
    const std::string root = work.path() + "/unpacked";
    ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(root)).c_str()), 0);
    EXPECT_EQ(brokenDocLinks(fs::path(root) / "usr/share/doc/orv"), std::vector<std::string>{});
    expectDebianCopyright(readText(root + "/usr/share/doc/orv/copyright"));

    std::string depends = capture("dpkg-deb -f " + shellQuoted(deb) + " Depends");
    for (const char* needed : {"fonts-liberation", "libsfml-graphics", "liblua5.3", "libbullet", "libopenal"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
}
