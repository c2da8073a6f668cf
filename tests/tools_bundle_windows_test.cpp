// `orv --bundle` also packs a game for Windows players when the Windows engine has been built: a
// zip that unpacks to <name>/ holding <name>.exe (the engine's orvw.exe), the engine's libraries,
// the game's files (links as copies), the copyright file and a README. The engine is looked for
// relative to the running orv: beside it, in the build tree and where it is installed. A small
// stand-in engine (files named as the real one's) is enough to check what goes where.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EngineCommand.h"
#include "GameFolder.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A copy of the orv under test at `binary`, with a stand-in Windows engine in `engineFolder`
// ("" for none). A copy, not a link: orv finds the Windows engine from where it really lies.
void placeOrv(const fs::path& binary, const fs::path& engineFolder) {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORV_BINARY, binary);
    if (engineFolder.empty()) return;
    writeFile(engineFolder / "orv.exe", "MZ stand-in of the console engine");
    writeFile(engineFolder / "orvw.exe", "MZ stand-in of the engine without a console");
    writeFile(engineFolder / "x.dll", "MZ stand-in of a library");
    writeFile(engineFolder / "licenses/x/copyright", "the licence of library x");
    writeFile(engineFolder / "notes.txt", "not a part of the engine a player gets");
}

// The zip's entries as `unzip -Z` lists them: each as its mode ("-rw-r--r--", "lrwxrwxrwx"...)
// and its name.
std::vector<std::pair<std::string, std::string>> zipEntries(const fs::path& zip) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : linesOf(capture("unzip -Z " + shellQuoted(zip.string())))) {
        if (line.size() < 10 || (line[0] != '-' && line[0] != 'd' && line[0] != 'l')) continue;
        // "-rw-r--r--  3.0 unx  42 tx defN 26-Dec-18 09:30 name": the name is the last field.
        size_t at = 0;
        for (int field = 0; field < 8 && at != std::string::npos; ++field) {
            at = line.find_first_not_of(' ', line.find(' ', at));
        }
        if (at != std::string::npos) entries.push_back({line.substr(0, 10), line.substr(at)});
    }
    return entries;
}

bool hasEntry(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == name; });
}

std::string listing(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text;
    for (const auto& [mode, name] : entries) text += mode + " " + name + "\n";
    return text;
}

std::string unzipped(const fs::path& zip, const std::string& name) {
    return capture("unzip -p " + shellQuoted(zip.string()) + " " + shellQuoted(name));
}

// A game from `orv --new` in `root`/`name`, with links: a second name for a folder, one for a
// file, and one to the game's own top (which no copy can hold).
fs::path newGameWithLinks(const fs::path& root, const std::string& name) {
    EXPECT_EQ(runOrv(root.string(), "--new " + name, root.string() + "/new").exitCode, 0);
    const fs::path game = root / name;
    fs::create_directory_symlink("lua/components", game / "parts");
    fs::create_symlink("scene.lua", game / "lua/again.lua");
    fs::create_directory_symlink(".", game / "loop");
    return game;
}

}  // namespace

TEST(BundleWindows, ZipsTheGameWithTheWindowsEngineFoundBesideTheBuildTreeOrInstalled) {
    GameFolder work;
    const fs::path root = work.path();
    const fs::path game = newGameWithLinks(root, "winner");
    if (HasFailure()) return;
    struct Layout {
        const char* name;
        const char* binary;  // where the copied orv lies
        const char* engine;  // where its Windows engine lies
    };
    const Layout layouts[] = {
        {"beside", "beside/orv", "beside/windows"},
        {"build tree", "checkout/build/orv", "checkout/build-windows/dist"},
        {"installed", "prefix/bin/orv", "prefix/lib/orv/windows"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        placeOrv(root / layout.binary, root / layout.engine);
        const fs::path out = root / "out" / layout.name;
        EngineRun bundled = runProgram((root / layout.binary).string(), root.string(), "--bundle " + shellQuoted(out.string()) + " winner",
                                       root.string() + "/bundle", 300);
        ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
        const fs::path zip = out / "winner-0.1.0-windows-x86_64.zip";
        EXPECT_NE(bundled.out.find("  " + zip.string() + " ("), std::string::npos) << bundled.out;
        EXPECT_TRUE(fs::is_regular_file(out / "winner_0.1.0_amd64.deb")) << bundled.out;
        EXPECT_TRUE(fs::is_regular_file(out / "winner-0.1.0-linux-x86_64.tar.gz")) << bundled.out;
        EXPECT_EQ(bundled.out.find("No Windows zip"), std::string::npos) << bundled.out;
        EXPECT_NE(bundled.out.find("Left out of the Windows zip: 'loop' links to '.'"), std::string::npos) << bundled.out;

        const auto entries = zipEntries(zip);
        const std::string all = listing(entries);
        ASSERT_FALSE(entries.empty()) << capture("unzip -Z " + shellQuoted(zip.string()));
        for (const char* name : {"winner/winner.exe", "winner/x.dll", "winner/README.txt", "winner/copyright",
                                 "winner/lua/scene.lua", "winner/lua/settings.lua", "winner/lua/components/crate.lua",
                                 "winner/fonts/arial.ttf", "winner/LICENSE-GPL-2", "winner/licenses/x/copyright",
                                 // The links, as copies of what they lead to.
                                 "winner/parts/crate.lua", "winner/lua/again.lua"})
            EXPECT_TRUE(hasEntry(entries, name)) << name << "\n" << all;
        for (const auto& [mode, name] : entries) {
            EXPECT_NE(mode[0], 'l') << name << " is a link";
            EXPECT_EQ(name.rfind("winner/", 0), 0u) << name;
            for (const char* leftOut : {"orv.exe", "orvw.exe", "notes.txt", ".luarc.json", "meta/", "loop/"})
                EXPECT_EQ(name.find(leftOut), std::string::npos) << name;
        }
        EXPECT_EQ(unzipped(zip, "winner/winner.exe"), "MZ stand-in of the engine without a console");
        EXPECT_EQ(unzipped(zip, "winner/lua/again.lua"), unzipped(zip, "winner/lua/scene.lua"));
        const std::string readme = unzipped(zip, "winner/README.txt");
        EXPECT_NE(readme.find("double-click\r\nwinner.exe"), std::string::npos) << readme;
        EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), std::count(readme.begin(), readme.end(), '\r')) << readme;
        const std::string copyright = unzipped(zip, "winner/copyright");
        EXPECT_NE(copyright.find("Files: *.exe *.dll\r\n"), std::string::npos) << copyright;
        EXPECT_NE(copyright.find("Files: fonts/arial.ttf\r\n"), std::string::npos) << copyright;
        // The libraries' licence texts go with them: a player on Windows has no Debian copyright files.
        EXPECT_EQ(unzipped(zip, "winner/licenses/x/copyright"), "the licence of library x");
        EXPECT_NE(copyright.find("its text is in the folder licenses/"), std::string::npos) << copyright;
    }

    // An earlier zip lying in the game folder is not packed into the next one.
    fs::create_directories(game / "old");
    fs::copy_file(root / "out/beside/winner-0.1.0-windows-x86_64.zip", game / "old/winner-0.1.0-windows-x86_64.zip");
    EngineRun again = runProgram((root / "beside/orv").string(), root.string(), "--bundle again winner",
                                 root.string() + "/again", 300);
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    const auto entries = zipEntries(root / "again/winner-0.1.0-windows-x86_64.zip");
    EXPECT_TRUE(hasEntry(entries, "winner/lua/scene.lua")) << listing(entries);
    for (const auto& entry : entries) EXPECT_EQ(entry.second.find(".zip"), std::string::npos) << entry.second;
}

TEST(BundleWindows, WithoutTheWindowsEngineOneLineSaysHowToBuildIt) {
    GameFolder work;
    const fs::path root = work.path();
    ASSERT_EQ(runOrv(work.path(), "--new plain", work.path() + "/new").exitCode, 0);
    placeOrv(root / "bin/orv", "");
    EngineRun bundled = runProgram((root / "bin/orv").string(), root.string(), "--bundle out plain", root.string() + "/bundle", 300);
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    std::vector<std::string> said;
    for (const std::string& line : linesOf(bundled.out))
        if (line.find("Windows") != std::string::npos) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << bundled.out;
    EXPECT_EQ(said[0].rfind("No Windows zip: the Windows engine is not built (scripts/build-windows.sh in orv's sources "
                            "builds it; orvw.exe was looked for in " + (root / "bin/windows").string(),
                            0),
              0u)
        << said[0];
    EXPECT_TRUE(fs::is_regular_file(root / "out/plain_0.1.0_amd64.deb"));
    EXPECT_TRUE(fs::is_regular_file(root / "out/plain-0.1.0-linux-x86_64.tar.gz"));
    EXPECT_FALSE(fs::exists(root / "out/plain-0.1.0-windows-x86_64.zip"));
}

TEST(BundleWindows, AFailureLeavesTheEarlierBundlesAsTheyWere) {
    GameFolder work;
    const fs::path root = work.path();
    ASSERT_EQ(runOrv(work.path(), "--new keep", work.path() + "/new").exitCode, 0);
    placeOrv(root / "bin/orv", root / "bin/windows");
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    const std::string orv = (root / "bin/orv").string();
    const std::string env = "TMPDIR=" + shellQuoted(tmp.string());
    EngineRun first = runProgram(orv, root.string(), "--bundle out keep", root.string() + "/first", 300, env);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const std::vector<fs::path> outputs = {root / "out/keep_0.1.0_amd64.deb", root / "out/keep-0.1.0-linux-x86_64.tar.gz",
                                           root / "out/keep-0.1.0-windows-x86_64.zip"};
    std::vector<std::string> before;
    for (const fs::path& output : outputs) before.push_back(readText(output.string()));
    ASSERT_GT(before[2].size(), 1000u);

    // zip fails after writing half a zip: every earlier bundle stays, byte for byte.
    const fs::path fakes = root / "fakes";
    fs::create_directories(fakes);
    std::ofstream(fakes / "zip") << "#!/bin/sh\nfor a; do case $a in *.zip) echo broken > \"$a\";; esac; done\n"
                                    "echo 'zip error: it broke' >&2\nexit 15\n";
    fs::permissions(fakes / "zip", fs::perms(0755));
    EngineRun failing = runProgram(orv, root.string(), "--bundle out keep", root.string() + "/failing", 300,
                                   env + " PATH=" + shellQuoted(fakes.string()) + ":\"$PATH\"");
    EXPECT_EQ(failing.exitCode, 1) << failing.out << failing.err;
    EXPECT_NE(failing.err.find("zip (writing " + outputs[2].string() + ") failed (exit code 15):\nzip error: it broke"),
              std::string::npos)
        << failing.err;
    EXPECT_EQ(failing.out.find("Bundled"), std::string::npos) << failing.out;
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_TRUE(readText(outputs[i].string()) == before[i]) << outputs[i];
    EXPECT_TRUE(fs::is_empty(tmp));

    // Names a Windows folder cannot hold beside the bundle's own files are refused before anything
    // is built; the same game bundles once they are gone.
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"readme.txt", "orv: cannot bundle for Windows: the game's 'readme.txt' would take the place of the zip's own README.txt"},
        {"X.DLL", "orv: cannot bundle for Windows: the game's 'X.DLL' would take the place of the zip's own x.dll"},
        {"Keep.exe", "would take the place of the zip's own keep.exe"},
        {"lua/Scene.lua", "orv: cannot bundle for Windows: 'lua/Scene.lua' and 'lua/scene.lua' differ only in upper and lower case"},
        {"sounds/aux.wav", "orv: cannot bundle for Windows: the name 'aux.wav' of 'sounds/aux.wav' is a device's name there"},
        {"what?.txt", "holds one of < > : \" \\ | ? *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(root / "keep" / c.file, "-- x\n");
        EngineRun refused = runProgram(orv, root.string(), "--bundle out keep", root.string() + "/refused", 60, env);
        EXPECT_EQ(refused.exitCode, kUsageError) << refused.err;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        fs::remove(root / "keep" / c.file);
    }
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_TRUE(readText(outputs[i].string()) == before[i]) << outputs[i];
    EXPECT_TRUE(fs::is_empty(tmp));
}

// Run against the Windows engine (under Wine): bundling needs Debian's packers, so it says in one
// line where it runs, writes nothing and exits as for a usage mistake.
TEST(BundleWindows, OnWindowsBundlingSaysItRunsOnLinux) {
    if (!underWine()) GTEST_SKIP() << "runs against the Windows engine (ORV_ENGINE_UNDER_TEST)";
    GameFolder work;
    ASSERT_EQ(runProgram(ORV_BINARY, work.path(), "--new game", work.path() + "/new").exitCode, 0);
    EngineRun refused = runOrv(work.path(), "--bundle out game", work.path() + "/refused", 120);
    EXPECT_EQ(refused.exitCode, kUsageError) << refused.out << refused.err;
    const std::vector<std::string> lines = linesOf(refused.err);
    ASSERT_FALSE(lines.empty()) << refused.err;
    EXPECT_EQ(lines[0].rfind("orv: bundling runs on Linux: it needs dpkg-deb, dpkg-shlibdeps, tar and zip; ", 0), 0u)
        << refused.err;
    EXPECT_FALSE(fs::exists(fs::path(work.path()) / "out"));
}
