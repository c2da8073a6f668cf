// Every shader the engine ships passes glslangValidator, the reference GLSL front end. Mesa takes
// sources that stricter drivers (several on Windows) refuse, so a shader that only ever ran on
// llvmpipe may still leave a player with a black screen; glslang holds each one to the letter of
// the GLSL version it declares.
//
// glslang is given the text the driver receives: the file as the engine's own reader
// (ShaderProgram::readShaderFile) makes it, `#include` lines expanded, not the file as written.
// Shader files are checked by their ending, as the materials name them: ".vs" vertex, ".fs"
// fragment; ".glsl" files are only ever included, and are checked through the files that include
// them. The engine's built-in shaders are raw string literals in its sources starting with
// "#version"; one that writes gl_Position is a vertex shader, any other a fragment shader. The
// programs built from them are linked too, so stages that disagree are caught as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "core/ShaderLog.h"
#include "core/ShaderProgram.h"

using namespace orv;
using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// One shader as the driver receives it, with where each of its lines was written.
struct Shader {
    std::string name;   // the file, or the source file and line of a built-in one
    std::string stage;  // glslang's stage: "vert" or "frag"
    std::string text;
    std::vector<ShaderLine> lines;
};

// glslang's stage for a shader file's ending; empty for a file that is no stage of its own.
std::string stageOfFile(const fs::path& path) {
    if (path.extension() == ".vs") return "vert";
    if (path.extension() == ".fs") return "frag";
    return "";
}

// A shader file as the engine reads it.
Shader shaderFile(const fs::path& path) {
    Shader shader{path.string(), stageOfFile(path), "", {}};
    // The reader tells each file it reads on standard output, as the engine's console does.
    testing::internal::CaptureStdout();
    shader.text = ShaderProgram::readShaderFile(path.string(), nullptr, &shader.lines);
    testing::internal::GetCapturedStdout();
    return shader;
}

// The shader files under a folder, read through the engine's reader, in a fixed order.
std::vector<Shader> shaderFilesUnder(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !stageOfFile(entry.path()).empty()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Shader> shaders;
    for (const fs::path& path : paths) shaders.push_back(shaderFile(path));
    return shaders;
}

// The shaders written into a C++ source as raw string literals that start with "#version".
std::vector<Shader> builtInShadersOf(const fs::path& sourceFile) {
    const std::string source = readText(sourceFile.string());
    static const std::regex opening(R"re(R"([^ ()\\\t\n]{0,16})\()re");
    std::vector<Shader> shaders;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), opening); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
        const std::size_t end = source.find(")" + (*it)[1].str() + "\"", start);
        if (end == std::string::npos || source.compare(start, 8, "#version") != 0) continue;
        Shader shader;
        shader.text = source.substr(start, end - start);
        const int firstLine = 1 + static_cast<int>(std::count(source.begin(), source.begin() + start, '\n'));
        const int count = 1 + static_cast<int>(std::count(shader.text.begin(), shader.text.end(), '\n'));
        for (int i = 0; i < count; ++i) shader.lines.push_back({sourceFile.string(), firstLine + i, ""});
        shader.name = sourceFile.string() + ":" + std::to_string(firstLine);
        shader.stage = shader.text.find("gl_Position") != std::string::npos ? "vert" : "frag";
        shaders.push_back(std::move(shader));
    }
    return shaders;
}

// What glslangValidator says of a shader it refuses, its messages at the files and lines as
// written; empty when it accepts the shader. `scratch` holds the text handed to it.
std::string refusal(const Shader& shader, const std::string& scratch) {
    const std::string input = scratch + "/source." + shader.stage;
    std::ofstream(input, std::ios::binary) << shader.text;
    EngineRun run = runProgram("glslangValidator", scratch, "-S " + shader.stage + " " + shellQuoted(input),
                               scratch + "/glslang", 60);
    if (run.exitCode == 0) return "";
    if (run.exitCode == 127)
        return "glslangValidator is not installed (scripts/setup.sh installs the package glslang-tools)\n";
    const std::string located = locateShaderLog(run.out + run.err, shader.lines);
    return shader.name + " is refused by glslangValidator:\n" + (located.empty() ? run.out + run.err : located);
}

// What glslangValidator says when it refuses to link the two stages into one program; empty when
// it links them. Each stage is compiled too, but its messages are the business of refusal().
std::string linkRefusal(const Shader& vertex, const Shader& fragment, const std::string& scratch) {
    std::ofstream(scratch + "/program.vert", std::ios::binary) << vertex.text;
    std::ofstream(scratch + "/program.frag", std::ios::binary) << fragment.text;
    EngineRun run = runProgram("glslangValidator", scratch, "-l program.vert program.frag", scratch + "/glslang", 60);
    if (run.exitCode == 0) return "";
    return vertex.name + " + " + fragment.name + " do not link under glslangValidator:\n" + run.out + run.err;
}

// The refusals of all the shaders, one after the other; empty when glslang takes every one.
std::string refusals(const std::vector<Shader>& shaders) {
    GameFolder scratch;
    std::string all;
    for (const Shader& shader : shaders) all += refusal(shader, scratch.path());
    return all;
}

}  // namespace

TEST(ShaderStrictCompile, EveryShippedAndBuiltInShaderPassesGlslang) {
    const fs::path root = sourceDir();
    std::vector<Shader> shaders = shaderFilesUnder(root / "game");
    // The template's own files, then the template as the build stages it (with the game's
    // shaders), which is what `orv --new` copies.
    for (const fs::path& folder : {root / "template", fs::path(ORV_BINARY).parent_path() / "template"}) {
        std::vector<Shader> more = shaderFilesUnder(folder);
        shaders.insert(shaders.end(), more.begin(), more.end());
    }
    std::size_t files = shaders.size();
    EXPECT_GE(files, 10u) << "the game's five shader files and the template's copies were not all found";

    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src"))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
        std::vector<Shader> builtIn = builtInShadersOf(source);
        // Any other code that hands GLSL to the driver must keep it where this test finds it;
        // ShaderProgram hands over the files read above.
        if (source.filename() != "ShaderProgram.cpp" && readText(source.string()).find("glShaderSource") != std::string::npos) {
            EXPECT_FALSE(builtIn.empty()) << source << " gives the driver a source that is no raw string starting with #version";
        }
        shaders.insert(shaders.end(), builtIn.begin(), builtIn.end());
    }
    EXPECT_GE(shaders.size() - files, 3u) << "the scaled rendering's three shaders were not all found";

    const std::string report = refusals(shaders);
    EXPECT_TRUE(report.empty()) << "checked " << shaders.size() << " shaders; refused:\n" << report;
}

// The check cannot pass by accepting anything: a shader glslang refuses is reported, named, with
// glslang's message at the file and line where the fault was written, through includes too; and
// the stage follows the file's ending.
TEST(ShaderStrictCompile, ARefusedShaderIsReportedWithGlslangsMessageWhereItWasWritten) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        const char* include;  // shaders/common.glsl, when given
        const char* expected;  // in the report; empty: accepted
    };
    const Case cases[] = {
        {"an accepted fragment shader", "good.fs",
         "#version 420\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n", nullptr, ""},
        {"an accepted shader that needs its include", "included.fs",
         "#version 420\n#include \"common.glsl\"\nvoid main() { colour = tint(); }\n",
         "out vec4 colour;\nvec4 tint() { return vec4(1.0); }\n", ""},
        {"an int where a float is wanted, before GLSL 1.20 allowed it", "convert.fs",
         "#version 110\nvoid main() {\n    float x = 1;\n    gl_FragColor = vec4(x);\n}\n", nullptr,
         "/shaders/convert.fs:3: '=' :  cannot convert from ' const int' to ' temp float'"},
        {"an unknown name in an included file", "user.fs",
         "#version 420\n#include \"common.glsl\"\nvoid main() { colour = vec4(1.0); }\n",
         "out vec4 colour;\nfloat broken() { return missing; }\n",
         "/shaders/common.glsl:2: 'missing' : undeclared identifier"},
        {"a vertex output written in a fragment file", "stage.fs",
         "#version 420\nvoid main() { gl_Position = vec4(1.0); }\n", nullptr,
         "/shaders/stage.fs:2: 'gl_Position' : undeclared identifier"},
        {"the same text in a vertex file", "stage.vs", "#version 420\nvoid main() { gl_Position = vec4(1.0); }\n",
         nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        game.write(std::string("shaders/") + c.file, c.text);
        if (c.include != nullptr) game.write("shaders/common.glsl", c.include);
        std::vector<Shader> shaders = shaderFilesUnder(game.path() + "/shaders");
        ASSERT_EQ(shaders.size(), 1u);
        const std::string report = refusals(shaders);
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_NE(report.find(game.path() + "/shaders/" + c.file + " is refused by glslangValidator:\n"),
                      std::string::npos) << report;
            EXPECT_NE(report.find(game.path() + c.expected), std::string::npos) << report;
            if (c.include != nullptr) {
                EXPECT_NE(report.find("(included from " + game.path() + "/shaders/" + c.file + ":2)"), std::string::npos)
                    << report;
            }
        }
    }
}

// A built-in shader is found in a C++ source and its messages name the line of that source.
TEST(ShaderStrictCompile, ABuiltInShaderIsFoundInItsSourceAndReportedAtItsLine) {
    GameFolder game;
    game.write("src/Picture.cpp",
               "// a comment\n"
               "const char* kVertex = R\"(#version 130\nvoid main() { gl_Position = vec4(0.0); }\n)\";\n"
               "const char* kFragment = R\"glsl(#version 130\nout vec4 c;\nvoid main() { c = undefinedName; }\n)glsl\";\n"
               "const char* kNotAShader = R\"(just text)\";\n");
    std::vector<Shader> shaders = builtInShadersOf(game.path() + "/src/Picture.cpp");
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0].stage, "vert");
    EXPECT_EQ(shaders[1].stage, "frag");
    const std::string report = refusals(shaders);
    EXPECT_EQ(report.find("Picture.cpp:2 "), std::string::npos) << report;
    EXPECT_NE(report.find(game.path() + "/src/Picture.cpp:5 is refused by glslangValidator:\n" + game.path() +
                          "/src/Picture.cpp:7: 'undefinedName' : undeclared identifier"),
              std::string::npos) << report;
}

// The two stages of every program the engine builds also link: a strict driver refuses a program
// whose stages disagree on the type of a value passed between them. The materials name their
// files in their sources (buildProgram(program, "NAME.vs", "NAME.fs", ...)); the built-in
// vertex shader of a source is linked with each built-in fragment shader of it.
TEST(ShaderStrictCompile, EveryProgramOfTheEngineLinksUnderGlslang) {
    const fs::path root = sourceDir();
    std::vector<std::pair<std::string, std::string>> programs;
    static const std::regex build(R"re(buildProgram\(\s*\w+\s*,\s*"([^"]+)"\s*,\s*"([^"]+)")re");
    for (const auto& entry : fs::directory_iterator(root / "src" / "core")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string source = readText(entry.path().string());
        for (auto it = std::sregex_iterator(source.begin(), source.end(), build); it != std::sregex_iterator(); ++it)
            programs.emplace_back((*it)[1].str(), (*it)[2].str());
    }
    EXPECT_GE(programs.size(), 3u) << "the materials' programs were not all found";

    GameFolder scratch;
    std::string report;
    std::size_t linked = 0;
    for (const fs::path& folder : {root / "game" / "shaders", fs::path(ORV_BINARY).parent_path() / "template" / "shaders"})
        for (const auto& [vertex, fragment] : programs) {
            report += linkRefusal(shaderFile(folder / vertex), shaderFile(folder / fragment), scratch.path());
            ++linked;
        }
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        std::vector<Shader> builtIn = builtInShadersOf(entry.path());
        for (const Shader& vertex : builtIn)
            for (const Shader& fragment : builtIn)
                if (vertex.stage == "vert" && fragment.stage == "frag") {
                    report += linkRefusal(vertex, fragment, scratch.path());
                    ++linked;
                }
    }
    EXPECT_TRUE(report.empty()) << "linked " << linked << " programs; refused:\n" << report;
}
