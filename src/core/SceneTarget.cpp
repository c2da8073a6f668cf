#include "core/SceneTarget.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>

namespace orv {

// Single-sampled RGBA8, chosen by measuring on llvmpipe (bench/game_render_bench): RGBA8 is the
// rasteriser's own layout, and multisampling the target cost more than it showed once the picture
// is stretched.
const SceneTarget::Format SceneTarget::kDefaultFormat = {GL_RGBA8, 0};

namespace {

// One triangle that covers the screen, its corners made from the vertex number (no vertex data).
const char* kVertexSource = R"(#version 130
out vec2 texCoord;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    texCoord = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
const char* kFragmentSource = R"(#version 130
uniform sampler2D picture;
in vec2 texCoord;
out vec4 fragColor;
void main() { fragColor = vec4(texture(picture, texCoord).rgb, 1.0); }
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::cout << "Scaled rendering: the stretching shader does not compile: " << log << std::endl;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

SceneTarget& sceneTarget() {
    static SceneTarget* target = new SceneTarget();  // its GL objects live as long as the window
    return *target;
}

SceneTarget::~SceneTarget() { release(); }

void SceneTarget::setFormat(Format format) {
    if (format.colour == _format.colour && format.samples == _format.samples) return;
    release();
    _format = format;
    _broken = false;  // a format the driver refused does not condemn the next one
}

void SceneTarget::release() {
    for (GLuint f : {_framebuffer, _resolveFramebuffer})
        if (f != 0) glDeleteFramebuffers(1, &f);
    if (_colour != 0) glDeleteTextures(1, &_colour);
    if (_depth != 0) glDeleteRenderbuffers(1, &_depth);
    if (_sampledColour != 0) glDeleteRenderbuffers(1, &_sampledColour);
    _framebuffer = _resolveFramebuffer = _colour = _depth = _sampledColour = 0;
    _width = _height = 0;
}

bool SceneTarget::buildProgram() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource), fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource);
    if (vertex == 0 || fragment == 0) return false;
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glBindFragDataLocation(_program, 0, "fragColor");
    glLinkProgram(_program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::cout << "Scaled rendering: the stretching shader does not link" << std::endl;
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(_program);
    glUniform1i(glGetUniformLocation(_program, "picture"), 0);
    glUseProgram(static_cast<GLuint>(previous));
    // An empty vertex array of its own: the meshes' attribute arrays stay as they are.
    glGenVertexArrays(1, &_vertexArray);
    return true;
}

bool SceneTarget::build(unsigned width, unsigned height) {
    release();
    GLint previousTexture = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);

    // The picture that is stretched: a texture sampled bilinearly.
    glGenTextures(1, &_colour);
    glBindTexture(GL_TEXTURE_2D, _colour);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_format.colour), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    // Depth and stencil as the window has them (24 + 8 bits).
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    if (_format.samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _format.samples, GL_DEPTH24_STENCIL8, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);

    bool complete = true;
    if (_format.samples > 0) {
        glGenRenderbuffers(1, &_sampledColour);
        glBindRenderbuffer(GL_RENDERBUFFER, _sampledColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _format.samples, _format.colour, w, h);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _sampledColour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenFramebuffers(1, &_resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colour, 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    } else {
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFramebuffer));
    if (!complete) {
        std::cout << "Scaled rendering: the driver refused a " << width << " x " << height
                  << " target, drawing at the window's size" << std::endl;
        release();
        return false;
    }
    _width = width;
    _height = height;
    return true;
}

bool SceneTarget::begin(unsigned windowWidth, unsigned windowHeight, float scale) {
    if (!(scale < 1.f) || _broken || windowWidth == 0 || windowHeight == 0) return false;
    // Rounded to whole pixels; a tiny window still gets a pixel.
    const unsigned width = std::max(1u, static_cast<unsigned>(std::lround(static_cast<float>(windowWidth) * scale)));
    const unsigned height = std::max(1u, static_cast<unsigned>(std::lround(static_cast<float>(windowHeight) * scale)));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &_previousFramebuffer);
    if (_program == 0 && !buildProgram()) {
        _broken = true;
        return false;
    }
    if ((width != _width || height != _height) && !build(width, height)) {
        _broken = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return true;
}

void SceneTarget::present(unsigned windowWidth, unsigned windowHeight) {
    // The stretch replaces every pixel: no depth test, culling, blending, scissor or stencil.
    GLint previousProgram = 0, previousUnit = 0, previousTexture = 0, previousArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    const GLenum switches[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST};
    GLboolean wasOn[std::size(switches)];
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        wasOn[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }

    const GLsizei w = static_cast<GLsizei>(_width), h = static_cast<GLsizei>(_height);
    if (_resolveFramebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFramebuffer));
    glViewport(0, 0, static_cast<GLsizei>(windowWidth), static_cast<GLsizei>(windowHeight));

    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    glUseProgram(_program);
    glBindVertexArray(_vertexArray);
    glBindTexture(GL_TEXTURE_2D, _colour);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(static_cast<GLuint>(previousProgram));
    glActiveTexture(static_cast<GLenum>(previousUnit));
    for (std::size_t i = 0; i < std::size(switches); ++i)
        if (wasOn[i]) glEnable(switches[i]);
}

}  // namespace orv
