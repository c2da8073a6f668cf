// The mesh loader's console lines as docs/assets.md shows them, against what the engine prints:
// on a terminal (a pseudo-terminal made by `script`) and into a file, where the lines printed
// through printf come later than those of std::cout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "render_support.h"

using namespace orv::test;

namespace {

// Replaces every `from` in `text` with `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The lines of the first fenced block after `marker` in `markdown`, indentation and blank lines
// left out.
std::vector<std::string> blockAfter(const std::string& markdown, const std::string& marker) {
    std::vector<std::string> lines;
    size_t at = markdown.find(marker);
    if (at == std::string::npos) return lines;
    bool inside = false;
    for (std::string line : linesOf(markdown.substr(at))) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("```", 0) == 0) {
            if (inside) break;
            inside = true;
        } else if (inside && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Whether `lines` occur one after another in `output`.
bool consecutive(const std::string& output, const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return !lines.empty() && ("\n" + output).find("\n" + joined) != std::string::npos;
}

}  // namespace

TEST(DocsConsole, TheMeshLoadingLinesAreAsPrinted) {
    GameFolder game;
    game.settings("meshDir = \"meshes/\"");
    writeFile(game.path() + "/meshes/quad.obj", quadObj(1.0f));
    game.scene(R"LUA(
function init()
  gameObject.new():addComponent("camera")
  local quad = gameObject.new(); quad:setPos(0, 0, 3)
  quad:addComponent("mesh", "quad.obj", "white.png", "white.png", "white.png")
  gameObject.new():addComponent("lua", "quit.lua")
end
)LUA");
    game.component("quit.lua", "function update() util.exitGame() end\n");

    // On a terminal: `script` runs the engine on a pseudo-terminal and copies what it shows.
    const std::string shown = game.path() + "/terminal.txt";
    const std::string command = "cd " + shellQuoted(game.path()) + " && ALSOFT_DRIVERS=null script -q -e -c " +
                                shellQuoted("timeout -k 5 60 " + shellQuoted(ORV_BINARY) + " 2>/dev/null") + " " +
                                shellQuoted(shown) + " >/dev/null </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(shown);
    const std::string terminal = replaced(readText(shown), "\r\n", "\n");

    // Into a file.
    EngineRun logged = game.run(60, "ALSOFT_DRIVERS=null");
    ASSERT_EQ(logged.exitCode, 0) << logged.out << logged.err;

    const std::string assets = readText(sourceDir() + "/docs/assets.md");
    std::vector<std::string> block = blockAfter(assets, "Console lines on success, as a terminal shows them");
    ASSERT_FALSE(block.empty()) << "docs/assets.md shows no block of the loading lines";
    for (std::string& line : block) line = replaced(replaced(line, "<path>", "meshes/quad.obj"), "<n>", "2");
    EXPECT_TRUE(consecutive(terminal, block)) << "docs/assets.md shows\n" << ::testing::PrintToString(block) << "\nthe terminal shows\n" << terminal;

    // What the page says a log reads: the first two lines together, the tangents' line later.
    for (const char* quoted : {"`Loading <path>...Building bounding box...`", "`Mesh loaded and buffered:<n> triangles.`"})
        EXPECT_NE(assets.find(quoted), std::string::npos) << quoted;
    EXPECT_TRUE(consecutive(logged.out, {"Loading meshes/quad.obj...Building bounding box...", "Mesh loaded and buffered:2 triangles."}))
        << logged.out;
    const size_t loaded = logged.out.find("Mesh loaded and buffered:2 triangles.\n");
    EXPECT_NE(logged.out.find("Making mesh tangents...\n", loaded), std::string::npos) << logged.out;
}
