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

// The sharp filter (UpscaleFilter::Sharp): an edge-aware sharpen at the picture's own size, then
// the bilinear stretch above. On a software rasteriser every pass over the window's pixels costs
// about as much as the stretch itself (a quarter of the pixels cost a quarter), so all of the
// filter's work is done on the small picture and the window's pass stays the plain stretch: one
// bilinear read a pixel.
//
// Each pixel is pushed away from the mean of its two neighbours across the local edge (the
// direction of the luminance gradient; both axes alike where there is no clear edge). Across an
// edge this undoes part of the smear the stretch adds, so the edge comes out steeper; along it
// nothing is sharpened, so the stretch stays linear there, slanted edges keep their slope and
// their steps are not made louder. Less is pushed where the contrast is high already (strong
// edges need no help and would ring), and never beyond the darkest and brightest of the pixel and
// its four neighbours, so no halo appears. (An edge-directed interpolation in the window's pass,
// tried first, came no closer to full-scale frames and cost twice the stretch.) The strength:
// from 0.2 to 1 the game's views come equally close to full-scale frames (bench/game_render_bench)
// and thin stripes come closer the stronger it is; 0.6 is the middle of that range, not its end.
const char* kSharpenSource = R"(#version 130
uniform sampler2D picture;
const float strength = 0.6;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(picture, 0) - 1;
    vec3 c = texelFetch(picture, p, 0).rgb;
    vec3 n = texelFetch(picture, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;
    vec3 s = texelFetch(picture, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
    vec3 e = texelFetch(picture, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;
    vec3 w = texelFetch(picture, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
    const vec3 luma = vec3(0.299, 0.587, 0.114);
    float gx = dot(e - w, luma), gy = dot(n - s, luma);
    float across = (gx * gx + 1e-5) / (gx * gx + gy * gy + 2e-5);
    vec3 mean = across * 0.5 * (e + w) + (1.0 - across) * 0.5 * (n + s);
    vec3 lo = min(c, min(min(n, s), min(e, w)));
    vec3 hi = max(c, max(max(n, s), max(e, w)));
    float contrast = max(hi.r - lo.r, max(hi.g - lo.g, hi.b - lo.b));
    float amount = strength * (1.0 - contrast * contrast);
    fragColor = vec4(clamp(c + amount * (c - mean), lo, hi), 1.0);
}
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

// A program of the full-screen triangle and `fragment`, its sampler on unit 0; 0 when the driver
// refuses it.
GLuint linkProgram(const char* fragmentSource) {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource), fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::cout << "Scaled rendering: the stretching shader does not link" << std::endl;
        glDeleteProgram(program);
        return 0;
    }
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glUseProgram(static_cast<GLuint>(previous));
    return program;
}

// A texture of the picture's size that the stretch reads: sampled bilinearly, its edges clamped
// (the texture binding of the context is left as it was).
GLuint makeStretchedTexture(GLenum format, GLsizei width, GLsizei height) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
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
    for (GLuint f : {_framebuffer, _resolveFramebuffer, _sharpenFramebuffer})
        if (f != 0) glDeleteFramebuffers(1, &f);
    for (GLuint t : {_colour, _sharpened})
        if (t != 0) glDeleteTextures(1, &t);
    if (_depth != 0) glDeleteRenderbuffers(1, &_depth);
    if (_sampledColour != 0) glDeleteRenderbuffers(1, &_sampledColour);
    _framebuffer = _resolveFramebuffer = _sharpenFramebuffer = _colour = _sharpened = _depth = _sampledColour = 0;
    _width = _height = 0;
}

bool SceneTarget::buildProgram() {
    _program = linkProgram(kFragmentSource);
    if (_program == 0) return false;
    // An empty vertex array of its own: the meshes' attribute arrays stay as they are.
    glGenVertexArrays(1, &_vertexArray);
    return true;
}

bool SceneTarget::buildSharpProgram() {
    _sharpTried = true;
    _sharpenProgram = linkProgram(kSharpenSource);
    if (_sharpenProgram == 0) {
        std::cout << "Scaled rendering: the sharp upscale is not available on this driver, stretching bilinearly"
                  << std::endl;
        return false;
    }
    return true;
}

bool SceneTarget::build(unsigned width, unsigned height) {
    release();
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);

    // The picture that is stretched.
    _colour = makeStretchedTexture(_format.colour, w, h);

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

namespace {

// The materials draw with texture units 0 to 2 (diffuse, specular, normal).
constexpr int kMaterialUnits = 3;

// The texture units' level-of-detail bias (added to every texture read of the materials' shaders).
void setLodBias(float bias) {
    GLint previousUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    for (int unit = 0; unit < kMaterialUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
    }
    glActiveTexture(static_cast<GLenum>(previousUnit));
}

}  // namespace

bool SceneTarget::begin(unsigned windowWidth, unsigned windowHeight, float scale, UpscaleFilter filter) {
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
    // Only while the sharp filter is usable (its program is built at its first use): a driver
    // that refuses it gets the bilinear picture as it always was.
    if (filter == UpscaleFilter::Sharp && !_sharpTried) buildSharpProgram();
    if (filter == UpscaleFilter::Sharp && _sharpenProgram != 0) {
        _lodBias = std::log2(scale);
        setLodBias(_lodBias);
    }
    return true;
}

bool SceneTarget::buildSharpened() {
    _sharpened = makeStretchedTexture(GL_RGBA8, static_cast<GLsizei>(_width), static_cast<GLsizei>(_height));
    glGenFramebuffers(1, &_sharpenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _sharpenFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sharpened, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        // Said once: the program is dropped, so every later frame stretches bilinearly.
        std::cout << "Scaled rendering: the driver refused the sharp upscale's picture, stretching bilinearly"
                  << std::endl;
        glDeleteFramebuffers(1, &_sharpenFramebuffer);
        glDeleteTextures(1, &_sharpened);
        _sharpenFramebuffer = _sharpened = 0;
        glDeleteProgram(_sharpenProgram);
        _sharpenProgram = 0;
    }
    return complete;
}

void SceneTarget::present(unsigned windowWidth, unsigned windowHeight, UpscaleFilter filter) {
    if (_lodBias != 0.f) {
        setLodBias(0.f);
        _lodBias = 0.f;
    }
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
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glBindVertexArray(_vertexArray);

    // The sharp filter's sharpen, at the picture's size, into the sharpened picture that is
    // stretched instead; a driver that refuses it gets the plain stretch (said once, when it
    // refuses).
    bool sharp = filter == UpscaleFilter::Sharp && (_sharpTried ? _sharpenProgram != 0 : buildSharpProgram());
    if (sharp && _sharpened == 0) sharp = buildSharpened();
    if (sharp) {
        glBindFramebuffer(GL_FRAMEBUFFER, _sharpenFramebuffer);
        glViewport(0, 0, w, h);
        glUseProgram(_sharpenProgram);
        glBindTexture(GL_TEXTURE_2D, _colour);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFramebuffer));
    glViewport(0, 0, static_cast<GLsizei>(windowWidth), static_cast<GLsizei>(windowHeight));
    glUseProgram(_program);
    glBindTexture(GL_TEXTURE_2D, sharp ? _sharpened : _colour);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(static_cast<GLuint>(previousProgram));
    glActiveTexture(static_cast<GLenum>(previousUnit));
    for (std::size_t i = 0; i < std::size(switches); ++i)
        if (wasOn[i]) glEnable(switches[i]);
}

}  // namespace orv
