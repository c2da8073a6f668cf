// Shader programs and material programs: their console report, what they keep, what they bind.
#include <GL/glew.h>

#include "components/MeshComponent.h"
#include "core/Lights.h"
#include "core/ShaderLog.h"
#include "core/ShaderProgram.h"
#include "core/FluorescentMaterial.h"
#include "core/SpecularMaterial.h"
#include "core/TransparencyMaterial.h"
#include "render_support.h"

using namespace orv;
using namespace orv::test;

namespace {

// The trailing slash is part of the result, since callers append a file name or a relative path
// such as common/part.glsl straight to it.
std::string shaderDir() { return RenderEnvironment::get().dir + "/shaders/"; }

// Runs fn with the shader directory pointed at the test folder; returns standard output.
template <typename Fn>
std::string inTestShaderDir(Fn fn) {
    // The old directory is put back at the end because later tests build the game's own materials
    // through this same setting. GoogleTest allows one capture of standard output at a time, so fn
    // must not start its own.
    std::string saved = getSetting("shaderDir");
    setSetting("shaderDir", shaderDir());
    testing::internal::CaptureStdout();
    fn();
    std::string out = testing::internal::GetCapturedStdout();
    setSetting("shaderDir", saved);
    return out;
}

// Complete enough to compile and to link without a fragment shader, which the program tests rely
// on.
const char* kVertex = "#version 420\nin vec3 vertex;\nvoid main() { gl_Position = vec4(vertex, 1.0); }";

}  // namespace

// The reader puts a newline before each line instead of after it, so "a\nb\nc\n" becomes
// "\na\nb\nc". A final newline in the file therefore changes nothing, and a file without lines
// gives an empty string.
TEST(RenderProgram, ReadShaderFileJoinsLinesAfterALeadingNewline) {
    game();
    writeFile(shaderDir() + "three.vs", "a\nb\nc\n");
    writeFile(shaderDir() + "last.vs", "a\nb");  // no newline at the end
    writeFile(shaderDir() + "empty.vs", "");
    std::string three, last, empty, missing;
    std::string out = inTestShaderDir([&] {
        three = ShaderProgram::readShaderFile(shaderDir() + "three.vs");
        last = ShaderProgram::readShaderFile(shaderDir() + "last.vs");
        empty = ShaderProgram::readShaderFile(shaderDir() + "empty.vs");
        missing = ShaderProgram::readShaderFile(shaderDir() + "nosuch.vs");
    });
    EXPECT_EQ(three, "\na\nb\nc");
    EXPECT_EQ(last, "\na\nb");
    EXPECT_EQ(empty, "");
    // A missing file gives the same empty string as an empty one; the console message checked
    // below is what tells them apart.
    EXPECT_EQ(missing, "");
    EXPECT_NE(out.find("Reading shader file... " + shaderDir() + "three.vs\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error reading shader " + shaderDir() + "nosuch.vs\n"), std::string::npos) << out;
}

// `#include "name"` lines take the lines of the named file (from the including file's folder)
// without a console line of their own; the game's lit shaders share their lighting this way.
TEST(RenderProgram, IncludeLinesTakeTheIncludedFilesLines) {
    game();
    // No newline at the end, yet the including file's next line must still start on a line of its
    // own.
    writeFile(shaderDir() + "common/part.glsl", "p1\np2");
    // The spaces around this include must not stop it from being recognised. The name has no
    // folder: it is found beside nested.glsl in common/, not in the shader directory.
    writeFile(shaderDir() + "common/nested.glsl", "n1\n  #include \"part.glsl\"  \nn2\n");
    writeFile(shaderDir() + "includer.fs", "a\n#include \"common/nested.glsl\"\nb\n");
    writeFile(shaderDir() + "self.fs", "s\n#include \"self.fs\"\n");
    // The second include has no quoted name, so it is kept as ordinary text, while the first names
    // a file that does not exist.
    writeFile(shaderDir() + "missing.fs", "a\n#include \"nosuch.glsl\"\n#include nothing\nb\n");
    std::string includer, self, missing;
    std::string out = inTestShaderDir([&] {
        includer = ShaderProgram::readShaderFile(shaderDir() + "includer.fs");
        self = ShaderProgram::readShaderFile(shaderDir() + "self.fs");
        missing = ShaderProgram::readShaderFile(shaderDir() + "missing.fs");
    });
    // Two levels deep: n1 and n2 come from nested.glsl, with p1 and p2 from part.glsl in the place
    // of the include line between them. The include lines themselves leave no trace, not even an
    // empty line.
    EXPECT_EQ(includer, "\na\nn1\np1\np2\nn2\nb");
    EXPECT_EQ(out.find("part.glsl"), std::string::npos) << out;
    // A file including itself stops after 8 levels, with a message.
    EXPECT_EQ(self, "\ns\ns\ns\ns\ns\ns\ns\ns\ns");
    // Going too deep is reported with the same words as an unreadable file, naming the file whose
    // include was refused. The nine lines above are the outer file's plus one for each of the
    // eight levels.
    EXPECT_NE(out.find("Error reading shader " + shaderDir() + "self.fs\n"), std::string::npos) << out;
    // A missing file is reported and left out; a line that is not a proper include stays.
    EXPECT_EQ(missing, "\na\n#include nothing\nb");
    EXPECT_NE(out.find("Error reading shader " + shaderDir() + "nosuch.glsl\n"), std::string::npos) << out;
}

// Each line of the expanded source knows where it was written, and the driver's log is told again
// in those terms: Mesa's form and the two other common ones; lines the source does not have and
// log lines that name no line are left out.
TEST(RenderProgram, LinesOfTheExpandedSourceKeepTheirFileAndLine) {
    game();
    writeFile(shaderDir() + "common/part.glsl", "p1\np2");
    writeFile(shaderDir() + "common/nested.glsl", "n1\n#include \"part.glsl\"\nn2\n");
    writeFile(shaderDir() + "mapped.fs", "a\n#include \"common/nested.glsl\"\nb\n");
    std::vector<ShaderLine> lines;
    std::string source;
    inTestShaderDir([&] { source = ShaderProgram::readShaderFile(shaderDir() + "mapped.fs", nullptr, &lines); });
    // The origins and log positions below are counted on exactly this text, so the test stops here
    // if it differs.
    ASSERT_EQ(source, "\na\nn1\np1\np2\nn2\nb");
    const std::string top = shaderDir() + "mapped.fs", nested = shaderDir() + "common/nested.glsl",
                      part = shaderDir() + "common/part.glsl";
    struct Origin {
        std::string file;
        int line;
        std::string from;
    };
    const std::vector<Origin> expected = {{top, 1, ""},         {top, 1, ""},         {nested, 1, top + ":2"},
                                          {part, 1, nested + ":2"}, {part, 2, nested + ":2"}, {nested, 3, top + ":2"},
                                          {top, 3, ""}};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].file, expected[i].file) << i;
        EXPECT_EQ(lines[i].line, expected[i].line) << i;
        // Holds the direct includer alone: lines of part.glsl name nested.glsl, not the file at
        // the top.
        EXPECT_EQ(lines[i].includedFrom, expected[i].from) << i;
    }

    const std::string log =
        "0:4(7): error: `x' undeclared\n"
        "ERROR: 0:7: 'y' : undeclared identifier\n"
        "0(6) : error C1008: undefined variable \"z\"\n"
        "0:99(1): error: past the end\n"
        "0:0(0): error: before the start\n"
        "some words without a line\n";
    // Messages keep the log's order. The column survives where the log gives one, here the 7 in
    // 4(7), and the includer is added just for lines that came through an include.
    EXPECT_EQ(locateShaderLog(log, lines),
              part + ":1:7: error: `x' undeclared (included from " + nested + ":2)\n" +
              top + ":3: 'y' : undeclared identifier\n" +
              nested + ":3: error C1008: undefined variable \"z\" (included from " + top + ":2)\n");
    EXPECT_EQ(locateShaderLog("no line here\n", lines), "");
}

TEST(RenderProgram, ReportsEveryStepAndKeepsOnlyCompiledShaders) {
    game();
    writeFile(shaderDir() + "ok.vs", kVertex);
    writeFile(shaderDir() + "broken.fs", "#version 420\nout vec4 c;\nvoid main() { c = nonsense; }");
    // Declared outside the lambda so that the programs can still be examined once the capture has
    // ended.
    ShaderProgram* good = nullptr;
    ShaderProgram* bad = nullptr;
    std::string out = inTestShaderDir([&] {
        good = new ShaderProgram();
        good->addShader(GL_VERTEX_SHADER, "ok.vs");
        good->link();
        bad = new ShaderProgram();
        bad->addShader(GL_VERTEX_SHADER, "ok.vs");
        bad->addShader(GL_FRAGMENT_SHADER, "broken.fs");
        bad->addShader(GL_FRAGMENT_SHADER, "nosuch.fs");
        bad->link();
    });
    EXPECT_NE(out.find("\nProgram created with id:" + std::to_string(good->_id) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Compiling shader... \nShader compiled ok.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Program linked ok.\n\n"), std::string::npos) << out;
    // The broken and the missing fragment shader are reported and left out.
    EXPECT_EQ(bad->_shaders.size(), 1u);
    EXPECT_NE(out.find("Shader error:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("nonsense"), std::string::npos) << "the driver's log is printed:\n" << out;
    EXPECT_NE(out.find("Error reading shader " + shaderDir() + "nosuch.fs"), std::string::npos) << out;
    EXPECT_EQ(good->_shaders.size(), 1u);
    // The link state is asked of OpenGL itself, because the printed text does not say which of the
    // two programs it is about.
    GLint linked = GL_FALSE;
    glGetProgramiv(good->_id, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    delete good;
    delete bad;
}

// The game's own shader files build; one program per class, built once; the block at binding 0.
TEST(RenderProgram, MaterialClassesBuildTheirProgramsOnce) {
    game();
    testing::internal::CaptureStdout();
    // The checks on firstOut need the program to be built here, so no SpecularMaterial may have
    // built it earlier in the process. Each construction is captured separately to show which one
    // did the building.
    auto* first = new SpecularMaterial("white.png", "black.png", "flat.png", 0);
    std::string firstOut = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    auto* second = new SpecularMaterial("white.png", "black.png", "flat.png", 0);
    std::string secondOut = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    auto* clear = new TransparencyMaterial("white.png", "black.png", "flat.png");
    std::string clearOut = testing::internal::GetCapturedStdout();

    for (const char* file : {"litsn.vs", "litsn.fs"})
        EXPECT_NE(firstOut.find("Reading shader file... " + getSetting("shaderDir") + file), std::string::npos) << firstOut;
    EXPECT_EQ(firstOut.find("Shader error:"), std::string::npos) << firstOut;
    EXPECT_NE(firstOut.find("Program linked ok."), std::string::npos) << firstOut;
    EXPECT_NE(firstOut.find("GL buffer data: 0\n"), std::string::npos) << firstOut;
    // Both the creation and the link message contain this word, so its absence rules out either
    // step.
    EXPECT_EQ(secondOut.find("Program"), std::string::npos) << secondOut;
    EXPECT_NE(clearOut.find("litsn.vs"), std::string::npos) << "compiled again for its own program";
    EXPECT_NE(clearOut.find("litsntp.fs"), std::string::npos);
    EXPECT_NE(SpecularMaterial::program.id(), TransparencyMaterial::program.id());

    // Every input of the contract is there, and the block is 16 records of 80 bytes at binding 0.
    GLuint id = SpecularMaterial::program.id();
    // OpenGL also gives -1 for a uniform that is declared but has no effect on the output, so each
    // name must really be used by the shaders. The same goes for the attributes below.
    for (const char* name : {"mvpMatrix", "mMatrix", "mvMatrix", "lightsNr", "diffuseTexture", "specularTexture",
                             "normalTexture"})
        EXPECT_NE(glGetUniformLocation(id, name), -1) << name;
    for (const char* name : {"vertex", "normal", "tangent", "uv"}) EXPECT_NE(glGetAttribLocation(id, name), -1) << name;
    GLuint block = glGetUniformBlockIndex(id, "Lights");
    EXPECT_EQ(block, 0u);
    // The binding starts at -1 so that a query that fails cannot pass for binding 0.
    GLint size = 0, binding = -1, blocks = 0;
    glGetActiveUniformBlockiv(id, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    glGetActiveUniformBlockiv(id, block, GL_UNIFORM_BLOCK_BINDING, &binding);
    glGetProgramiv(id, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    EXPECT_EQ(size, 1280);
    EXPECT_EQ(binding, 0);
    EXPECT_EQ(blocks, 1);
    delete first;
    delete second;
    delete clear;
}

TEST(RenderProgram, FluorescentProgramHasItsGlowInputs) {
    game();
    testing::internal::CaptureStdout();
    auto* mesh = new MeshComponent("cube.obj", new FluorescentMaterial("white.png", "black.png", "flat.png"));
    std::string out = testing::internal::GetCapturedStdout();
    // Nothing is required of the output except the absence of errors, so this holds even if the
    // program had already been built.
    EXPECT_EQ(out.find("Shader error:"), std::string::npos) << out;
    GLuint id = FluorescentMaterial::program.id();
    for (const char* name : {"glow", "selectionMult", "reactionMult", "lightsNr"})
        EXPECT_NE(glGetUniformLocation(id, name), -1) << name;
    delete mesh;
}
