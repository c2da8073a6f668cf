// Mesh::loadObj with a real GL context: its console lines, the uploaded buffers, and drawing
// through draw() and drawDebug() into a small framebuffer.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <SFML/Window/Context.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "GlContext.h"
#include "core/Mesh.h"

using orv::Mesh;
namespace fs = std::filesystem;

namespace {

// Gives each test a GL context and a scratch directory, writes small OBJ texts there and loads
// them with standard output captured. The tests then compare the printed text, the sizes GL
// reports for the uploaded buffers, and pixels read back from a framebuffer. The context has to
// exist before glewInit and before a load, because loading creates GL buffers. A test's meshes and
// targets are locals, so they are destroyed before the fixture releases the context.
class MeshGL : public testing::Test {
protected:
    void SetUp() override {
        _context = orv::test::makeGlContext();
        ASSERT_EQ(glewInit(), GLEW_OK);
        // The process id keeps test processes running at the same time out of each other's files.
        _dir = fs::temp_directory_path() / ("orv-mesh-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string write(const std::string& name, const std::string& text) const {
        std::string p = (_dir / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before a test loads it.
        std::ofstream(p) << text;
        return p;
    }
    std::pair<std::unique_ptr<Mesh>, std::string> load(const std::string& path) const {
        testing::internal::CaptureStdout();
        std::unique_ptr<Mesh> mesh(Mesh::loadObj(path));
        // Pushes out what stdio still buffers while the capture is active, so no text is lost from
        // the comparison.
        std::fflush(stdout);
        return {std::move(mesh), testing::internal::GetCapturedStdout()};
    }
    static GLint bufferSize(GLenum target, unsigned buffer) {
        // GL leaves the value alone when the query fails, so -1 remains and cannot equal an
        // expected size.
        GLint size = -1;
        glBindBuffer(target, buffer);
        glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
        glBindBuffer(target, 0);
        return size;
    }

    std::unique_ptr<sf::Context> _context;
    fs::path _dir;
};

const char* kSquare =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";

// A 16 x 16 colour framebuffer to draw into.
struct Target {
    GLuint fbo = 0, colour = 0;
    // Leaves the framebuffer bound and the viewport set, so later draws, clears and reads go to
    // it. With no depth attachment, no fragment is lost to a depth test.
    Target() {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, 16, 16);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &fbo);
    }
    // Rows come bottom first, 4 bytes per pixel. A row is 64 bytes, so the default pack alignment
    // of 4 adds no padding.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out(16 * 16 * 4);
        glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
};

// Only the link status is checked: a shader that failed to compile makes the link fail too, and
// the result is then 0.
GLuint program(const char* vs, const char* fs) {
    auto compile = [](GLenum type, const char* source) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

}  // namespace

TEST_F(MeshGL, LoadPrintsItsProgressAndUploadsEveryArray) {
    const std::string path = write("square.obj", kSquare);
    auto [mesh, out] = load(path);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(out, "Loading " + path + "...Making mesh tangents...\nBuilding bounding box...\nMesh loaded and buffered:2 triangles.\n");
    // Two triangles give 6 indices of 4 bytes, 24 in all. Their six corners name only four
    // different v/vt/vn triples, hence 4 vertices below.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, mesh->_indexBuffer), 6 * 4);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, mesh->_vertexBuffer), 4 * 12);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, mesh->_normalBuffer), 4 * 12);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, mesh->_tangentBuffer), 4 * 12);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, mesh->_uvBuffer), 4 * 8);
}

TEST_F(MeshGL, FailuresPrintOnTheLoadingLineAndGiveNull) {
    const std::string missing = (_dir / "missing.obj").string();
    const std::string noUv = write("nouv.obj", "v 0 0 0\nvn 0 0 1\nf 1//1 1//1 1//1\n");
    // The third corner asks for position 2 when only one "v" line has been read.
    const std::string outside = write("outside.obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 2/1/1\n");
    struct Case {
        std::string path, out;
    };
    const Case cases[] = {
        {missing, "Loading " + missing + "...Could not read " + missing + "\n"},
        {noUv, "Loading " + noUv + "...Error reading obj, needing v,vn,vt\n"},
        {outside, "Loading " + outside + "...Error reading obj, face index out of range in line 4: 2/1/1 (read so far: 1 v, 1 vt, 1 vn)\n"},
    };
    for (const Case& c : cases) {
        auto [mesh, out] = load(c.path);
        EXPECT_FALSE(mesh);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(MeshGL, DrawFillsTheTrianglesAndDebugDrawsLines) {
    auto [mesh, out] = load(write("square.obj", kSquare));
    ASSERT_TRUE(mesh);
    // Position and uv only; normal and tangent absent (-1), as a program without them reports.
    GLuint p = program(
        "#version 330\nin vec3 position; in vec2 uv; out vec2 t;\nvoid main() { t = uv; gl_Position = vec4(position * 0.5, 1.0); }\n",
        "#version 330\nin vec2 t; out vec4 colour;\nvoid main() { colour = vec4(t, 1.0, 1.0); }\n");
    ASSERT_NE(p, 0u);
    Target target;
    glUseProgram(p);
    mesh->draw(glGetAttribLocation(p, "position"), -1, -1, glGetAttribLocation(p, "uv"));
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> px = target.pixels();
    // Looks px up again on each call, so it still works after px is replaced by the second
    // picture.
    auto at = [&](int x, int y) { return &px[size_t(y * 16 + x) * 4]; };
    // Halved, the square spans -0.5 to 0.5, which is pixels 4 to 12 of 16. At pixel 5 u is (5.5 -
    // 4) / 8, about 0.19, and at pixel 10 about 0.81.
    EXPECT_EQ(at(0, 0)[2], 0) << "outside the half-size square stays clear";
    EXPECT_EQ(at(8, 8)[2], 255) << "inside is drawn";
    EXPECT_LT(at(5, 5)[0], at(10, 10)[0]) << "u grows to the right";
    EXPECT_LT(at(5, 5)[1], at(10, 10)[1]) << "v grows upwards";

    // A tiny triangle at the origin facing +x, its v direction +y: from the front, the normal
    // shows as a blue line to the right and the tangent as a green line upwards.
    auto [small, smallOut] = load(write("small.obj",
        "v 0 0 0\nv 0 0 -0.01\nv 0 0.01 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 1 0 0\nf 1/1/1 2/2/1 3/3/1\n"));
    ASSERT_TRUE(small);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::mat4 model(1.f), view(1.f);
    // Going through mat3 scales x, y and z but keeps w at 1. With mat4(20.f) w would grow as well
    // and the division by w would cancel the scale.
    const glm::mat4 projection = glm::mat4(glm::mat3(20.f));
    small->drawDebug(model, view, projection);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    px = target.pixels();
    int blueRight = 0, greenUp = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* c = at(x, y);
            // Blue is tested first, so a pixel where both lines meet counts as blue. Any lit pixel
            // outside the two bands lands in other; alpha is left out because the clear already
            // sets it.
            if (c[2] > 200 && x >= 8 && y >= 6 && y <= 10) ++blueRight;
            else if (c[1] > 200 && y >= 8 && x >= 6 && x <= 9) ++greenUp;
            else if (c[0] + c[1] + c[2] > 0) ++other;
        }
    EXPECT_GT(blueRight, 0);
    EXPECT_GT(greenUp, 0);
    std::string picture;
    // Goes from the top row down so that the printed picture is upright. Letters depend on colour
    // alone, so a misplaced blue pixel still shows as b.
    for (int y = 15; y >= 0; --y, picture += '\n')
        for (int x = 0; x < 16; ++x) picture += at(x, y)[2] > 200 ? 'b' : at(x, y)[1] > 200 ? 'g' : at(x, y)[0] + at(x, y)[1] + at(x, y)[2] ? '?' : '.';
    EXPECT_EQ(other, 0) << picture;
}
