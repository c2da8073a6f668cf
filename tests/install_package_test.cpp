// `cmake --install` and the Debian package: the installed orv writes and runs a new game from a
// folder far from the checkout, and the package holds the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "Release.h"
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
    "share/doc/orv/changelog.gz",
    "share/man/man1/orv.1.gz",
    "share/man/man1/orv_autopilot.1.gz",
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

// Packs the build with CPack into `out`; returns the .deb ("" on failure, with the log in `log`).
std::string packBuild(const std::string& out, std::string& log) {
    const std::string logFile = out + ".log";
    const int status = std::system(("cpack -G DEB --config " + shellQuoted(buildDir() + "/CPackConfig.cmake") + " -B " +
                                    shellQuoted(out) + " >" + shellQuoted(logFile) + " 2>&1")
                                       .c_str());
    log = readText(logFile);
    if (status != 0 || !fs::is_directory(out)) return "";
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") return entry.path().string();
    return "";
}

// An ELF file's section names, as readelf lists them.
// (A debug file's program headers lead nowhere, which readelf mentions on standard error.)
std::string sectionsOf(const std::string& file) { return capture("LC_ALL=C readelf -SW " + shellQuoted(file) + " 2>/dev/null"); }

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
    std::string log;
    const std::string deb = packBuild(work.path() + "/packages", log);
    ASSERT_FALSE(deb.empty()) << log;
    EXPECT_EQ(fs::path(deb).filename().string(), "orv_" + releaseVersion() + "_amd64.deb");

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

// What Debian expects of a package: lintian reports neither an error nor a warning; the control
// file says who maintains it and what it is; the manual pages and the changelog are there.
TEST(Install, TheDebianPackageIsLintianClean) {
    GameFolder work;
    std::string log;
    const std::string deb = packBuild(work.path() + "/packages", log);
    ASSERT_FALSE(deb.empty()) << log;

    std::string report = capture("lintian " + shellQuoted(deb) + " 2>&1");
    for (const std::string& line : linesOf(report)) {
        EXPECT_NE(line.rfind("E:", 0), 0u) << report;
        EXPECT_NE(line.rfind("W:", 0), 0u) << report;
    }

    auto field = [&](const char* name) { return capture("dpkg-deb -f " + shellQuoted(deb) + " " + name); };
    EXPECT_EQ(field("Version"), releaseVersion());
    EXPECT_EQ(field("Section"), "devel");
    EXPECT_EQ(field("Maintainer"), "orv authors <orv@example.org>");
    // A summary line, then a paragraph that says what orv is and what the package holds.
    const std::string description = field("Description");
    EXPECT_EQ(description.rfind("small real-time 3D game engine with Lua scripts\n ", 0), 0u) << description;
    for (const char* said : {"Lua 5.3", "OpenGL", "Bullet", "OpenAL", "orv --new", "orv_autopilot", "documentation"})
        EXPECT_NE(description.find(said), std::string::npos) << said << " in\n" << description;

    const std::string root = work.path() + "/unpacked";
    ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(root)).c_str()), 0);
    const std::string changelog = capture("gzip -dc " + shellQuoted(root + "/usr/share/doc/orv/changelog.gz"));
    EXPECT_EQ(changelog.rfind("orv (" + releaseVersion() + ") ", 0), 0u) << changelog;
    EXPECT_NE(changelog.find("\n -- orv authors <orv@example.org>  "), std::string::npos) << changelog;
    // `man orv` on the unpacked package shows the options `orv --help` lists.
    const std::string help = capture(shellQuoted(root + "/usr/bin/orv") + " --help");
    const std::string page = capture("LC_ALL=C.UTF-8 MANWIDTH=120 man -E ascii -l " +
                                     shellQuoted(root + "/usr/share/man/man1/orv.1.gz") + " 2>&1 | col -bx");
    for (const char* option : {"--help", "--version", "--new", "--bundle", "--watch", "--record", "--profile"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
        EXPECT_NE(page.find(option), std::string::npos) << option << " in\n" << page;
    }
}

// The package's binaries are stripped, and gdb finds their symbols in the -dbgsym package by the
// build id: a backtrace through the installed engine names its functions.
TEST(Install, TheDebugSymbolsArePackedApartAndGdbFindsThem) {
    GameFolder work;
    std::string log;
    const std::string deb = packBuild(work.path() + "/packages", log);
    ASSERT_FALSE(deb.empty()) << log;
    const fs::path ddeb = fs::path(deb).parent_path() / ("orv-dbgsym_" + releaseVersion() + "_amd64.ddeb");
    ASSERT_TRUE(fs::is_regular_file(ddeb)) << log;

    const std::string root = work.path() + "/root";
    for (const std::string& package : {deb, ddeb.string()})
        ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(package) + " " + shellQuoted(root)).c_str()), 0) << package;
    const std::string debugDir = root + "/usr/lib/debug";
    for (const char* program : {"orv", "orv_autopilot"}) {
        SCOPED_TRACE(program);
        const std::string binary = root + "/usr/bin/" + program;
        const std::string sections = sectionsOf(binary);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos) << sections;
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << sections;
        // The symbols lie where gdb looks for the build id: .build-id/xx/rest.debug.
        std::smatch id;
        const std::string notes = capture("LC_ALL=C readelf -n " + shellQuoted(binary));
        ASSERT_TRUE(std::regex_search(notes, id, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))) << notes;
        const std::string symbols = debugDir + "/.build-id/" + id.str(1) + "/" + id.str(2) + ".debug";
        ASSERT_TRUE(fs::is_regular_file(symbols)) << symbols;
        EXPECT_NE(sectionsOf(symbols).find(".debug_info"), std::string::npos);
    }

    // A breakpoint in the command line's reader, set by name, and the backtrace from there.
    auto backtrace = [&](const std::string& symbolDir) {
        // Set before gdb loads the program (-iex), where it looks for the symbols.
        return capture("gdb -nx -batch -iex " + shellQuoted("set debug-file-directory " + symbolDir) +
                       " -ex 'break orv::parseCommandLine' -ex run -ex bt -ex kill --args " +
                       shellQuoted(root + "/usr/bin/orv") + " --version 2>&1");
    };
    const std::string found = backtrace(debugDir);
    EXPECT_TRUE(std::regex_search(found, std::regex(R"(#0 .*orv::parseCommandLine)"))) << found;
    EXPECT_TRUE(std::regex_search(found, std::regex(R"(#1 .*main \(.*at .*main\.cpp:\d+)"))) << found;
    // Without the -dbgsym package the binary itself has no names to give.
    const std::string stripped = backtrace(work.path() + "/nowhere");
    EXPECT_EQ(stripped.find("orv::parseCommandLine ("), std::string::npos) << stripped;
}
