// What an author reads when a scene asks for something that fails: the console lines on standard
// output stay as they always were, and standard error names what failed. A misspelt component
// type gets the names it was near, a sound file that cannot be loaded its path and the reason in
// words, a shader that does not compile the file and line of its source as written (an included
// file's own lines, not the expanded source's).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFolder.h"

using namespace orv::test;

namespace {

// The standard output lines printed between the lines "-- NAME" and the next line starting with
// "-- " (the scenes below print such markers around each failing call).
std::vector<std::string> linesAfterMarker(const EngineRun& run, const std::string& name) {
    std::vector<std::string> lines = linesOf(run.out), block;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.rfind("-- ", 0) == 0) {
            if (inside) break;
            inside = line == "-- " + name;
            continue;
        }
        if (inside) block.push_back(line);
    }
    return block;
}

bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& current : linesOf(text))
        if (current == line) return true;
    return false;
}

// A PCM WAV file of `bits` per sample holding `frames` mono frames of silence; `claimedData`
// overrides the size its data chunk claims (a file cut short claims more than it holds).
std::string wav(int bits, uint32_t frames, int64_t claimedData = -1) {
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    const uint32_t blockAlign = static_cast<uint32_t>(bits / 8), data = frames * blockAlign;
    const uint32_t claimed = claimedData < 0 ? data : static_cast<uint32_t>(claimedData);
    return "RIFF" + u32(36 + claimed) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
           u32(22050 * blockAlign) + u16(static_cast<uint16_t>(blockAlign)) + u16(static_cast<uint16_t>(bits)) +
           "data" + u32(claimed) + std::string(data, '\0');
}

}  // namespace

// Each misspelt or unknown type: "Component did not exist" alone on standard output, and on
// standard error the name asked for with the names it was near, the game's component scripts
// among them.
TEST(FailureMessages, UnknownComponentTypeNamesTheNearestKnownNames) {
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"o:addComponent('boxcolider', 1, 1, 1, 0)",
         "addComponent: no component type is named \"boxcolider\"; did you mean \"boxcollider\"?"},
        {"o:addComponent('Light', 5)", "addComponent: no component type is named \"Light\"; did you mean \"light\"?"},
        {"o:addComponent('spotlite', 5)",
         "addComponent: no component type is named \"spotlite\"; did you mean \"spotlight\" or \"sprite\"?"},
        {"o:addComponent('ligth', 5)", "addComponent: no component type is named \"ligth\"; did you mean \"light\"?"},
        {"o:addComponent('pointlights', 5)",
         "addComponent: no component type is named \"pointlights\"; did you mean \"pointlight\"?"},
        {"o:addComponent('banana')", "addComponent: no component type is named \"banana\" (no similar names)"},
        {"o:addComponent('enemy.lua')",
         "addComponent: no component type is named \"enemy.lua\"; did you mean the script \"enemy.lua\" "
         "(addComponent(\"lua\", \"enemy.lua\"))?"},
        {"o:addComponent('enemi')",
         "addComponent: no component type is named \"enemi\"; did you mean the script \"enemy.lua\" "
         "(addComponent(\"lua\", \"enemy.lua\"))?"},
        {"o:addComponent('')", "addComponent: no component type name given (the first argument names the type)"},
        {"o:addComponent('light', nil, 5)", "addComponent: no component type is named \"5\" (no similar names)"},
        {"o:removeComponent('mesh_')", "removeComponent: no component type is named \"mesh_\"; did you mean \"mesh\"?"},
        {"o:removeComponent('enemy.lua')", "removeComponent: no component type is named \"enemy.lua\" (no similar names)"},
    };
    GameFolder game;
    game.component("enemy.lua", "function start() end\n");
    std::string scene = "function init()\n  local o = gameObject.new()\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        scene += "  print('-- " + std::to_string(i) + "')\n  " + cases[i].call + "\n";
    scene += "  print('-- end')\n  util.exitGame()\nend\n";
    game.scene(scene);
    EngineRun run = runScene(game);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(linesAfterMarker(run, std::to_string(i)), std::vector<std::string>{"Component did not exist"})
            << cases[i].call << "\n" << run.out;
        EXPECT_TRUE(hasLine(run.err, cases[i].error)) << cases[i].call << "\n" << run.err;
    }
    EXPECT_EQ(run.out.find("did you mean"), std::string::npos) << run.out;
}

// A sound that cannot be loaded, played by a script as a positional sound (the "sound" component,
// loaded through ALUT) and as a script sound ("audio.play", through SFML): standard output keeps
// its lines, standard error adds the file's path and why it failed.
TEST(FailureMessages, UnloadableSoundFileNamesItsPathAndTheReason) {
    struct Case {
        const char* name;
        std::string content;  // "" for no file; "/" for a folder of that name
        const char* positional;
        const char* script;  // nullptr: the script sound loads it
    };
    const Case cases[] = {
        {"cut.wav", wav(16, 100, 4000), "The sound data was corrupt or truncated",
         "The sound data was corrupt or truncated"},
        {"wide.wav", wav(32, 100),
         "Unsupported mode within an otherwise usable file type (positional sounds need 8- or 16-bit PCM WAV)",
         nullptr},
        {"notes.wav", "these are no samples\n",
         "Unsupported file type (positional sounds need 8- or 16-bit PCM WAV)", "it is not a WAV, Ogg or FLAC file"},
        {"missing.wav", "", "there is no such file", "there is no such file"},
        {"folder.wav", "/", "it is a folder", "it is a folder"},
    };
    GameFolder game;
    game.settings("sndDir = \"sounds/\"");
    std::filesystem::create_directories(game.path() + "/sounds");
    std::filesystem::copy_file(sourceDir() + "/game/sounds/error.wav", game.path() + "/sounds/error.wav");
    for (const Case& c : cases) {
        if (c.content == "/")
            std::filesystem::create_directories(game.path() + "/sounds/" + c.name);
        else if (!c.content.empty())
            game.write(std::string("sounds/") + c.name, c.content);
    }
    std::string scene = "function init()\n  local o = gameObject.new()\n"
                        "  print('-- fallback')\n  o:addComponent('sound', 'error.wav')\n";
    for (const Case& c : cases)
        scene += std::string("  print('-- ") + c.name + "')\n  gameObject.new():addComponent('sound', '" + c.name +
                 "')\n  print('-- script " + c.name + "')\n  audio.play('sounds/" + c.name + "')\n";
    scene += "  print('-- end')\n  util.exitGame()\nend\n";
    game.scene(scene);
    EngineRun run = runScene(game);

    for (const Case& c : cases) {
        // The lines on standard output are those of any sound that fails: OpenAL's error name and
        // code, then the cache's line; the script sound's one line.
        EXPECT_EQ(linesAfterMarker(run, c.name),
                  (std::vector<std::string>{" Invalid value ", "40963", std::string("Error loading Sound: ") + c.name}))
            << c.name << "\n" << run.out;
        const std::string path = std::string("sounds/") + c.name;
        EXPECT_TRUE(hasLine(run.err, "Sound file \"" + path + "\" cannot be loaded: " + c.positional))
            << c.name << "\n" << run.err;
        if (c.script == nullptr) {
            EXPECT_EQ(linesAfterMarker(run, std::string("script ") + c.name),
                      std::vector<std::string>{"Successfully loaded sound file: " + path}) << run.out;
            continue;
        }
        EXPECT_EQ(linesAfterMarker(run, std::string("script ") + c.name),
                  std::vector<std::string>{"Error loading sound file: " + path}) << run.out;
        EXPECT_TRUE(hasLine(run.err, "Sound file \"" + path + "\" cannot be loaded: " + c.script))
            << c.name << "\n" << run.err;
    }
    EXPECT_EQ(run.out.find("cannot be loaded"), std::string::npos) << run.out;
}

// A game folder whose shared lighting code (included by the lit fragment shader) has an error, and
// whose fragment shader has one of its own after the include line: standard output prints the
// driver's log as it comes (lines of the expanded source), standard error each message at the file
// and line where it was written.
TEST(FailureMessages, ShaderErrorNamesTheFileAndLineAsWritten) {
    GameFolder game;
    game.settings("shaderDir = \"shaders/\"");
    std::filesystem::copy(sourceDir() + "/game/shaders", game.path() + "/shaders");
    // lighting.glsl: 9 lines, an error on line 7. litsn.fs: the include on line 3, an error on line 6.
    game.write("shaders/lighting.glsl",
               "// shared lighting\n"
               "in vec2 texCoord;\n"
               "out vec4 fragColor;\n"
               "uniform sampler2D diffuseTexture;\n"
               "\n"
               "vec3 shade(vec3 albedo) {\n"
               "    return albedo * notDeclared;\n"
               "}\n"
               "// end\n");
    game.write("shaders/litsn.fs",
               "#version 420\n"
               "\n"
               "#include \"lighting.glsl\"\n"
               "\n"
               "void main() {\n"
               "    fragColor = vec4(shade(texture(diffuseTexture, texCoord).rgb), alsoMissing);\n"
               "}\n");
    game.scene(
        "function init()\n"
        "  print('-- mesh')\n"
        "  gameObject.new():addComponent('mesh', 'error.obj', 'error.dds', 'error.dds', 'error.dds')\n"
        "  print('-- end')\n"
        "  util.exitGame()\n"
        "end\n");
    EngineRun run = runScene(game);

    // The driver numbers the expanded source: a leading empty line, litsn.fs's two lines, the nine
    // of lighting.glsl, then litsn.fs again. Its log reaches standard output untouched.
    const std::vector<std::string> out = linesAfterMarker(run, "mesh");
    std::string block;
    for (const std::string& line : out) block += line + "\n";
    EXPECT_NE(block.find("Reading shader file... shaders/litsn.fs\nCompiling shader... \nShader error:\n0:10("),
              std::string::npos) << block;
    EXPECT_TRUE(hasLine(block, "0:10(18): error: `notDeclared' undeclared")) << block;
    EXPECT_TRUE(hasLine(block, "0:15(65): error: `alsoMissing' undeclared")) << block;
    EXPECT_EQ(block.find("lighting.glsl"), std::string::npos) << block;

    EXPECT_TRUE(hasLine(run.err, "Shader shaders/litsn.fs did not compile:")) << run.err;
    EXPECT_TRUE(hasLine(run.err, "shaders/lighting.glsl:7:18: error: `notDeclared' undeclared "
                                 "(included from shaders/litsn.fs:3)")) << run.err;
    EXPECT_TRUE(hasLine(run.err, "shaders/litsn.fs:6:65: error: `alsoMissing' undeclared")) << run.err;
}
