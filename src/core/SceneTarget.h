#pragma once
// The off-screen target of a scaled render pass: the 3D scene is drawn into it at the render
// scale's size (colour and depth) and then brought to the window's size, by the sharp filter
// (an edge-aware, contrast-adaptive sharpen before the stretch) or a plain bilinear stretch,
// before the overlay and the screen texts, which stay at the window's full resolution.
#include <GL/glew.h>

#include "core/RenderScale.h"

namespace orv {

class SceneTarget {
public:
    // How the target stores its picture. The default is what measured best on a software
    // rasteriser (see the definition of kDefaultFormat).
    struct Format {
        GLenum colour;  // sized internal format, e.g. GL_RGBA8
        int samples;    // 0: single-sampled
    };
    static const Format kDefaultFormat;

    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    void setFormat(Format format);

    // With a scale below 1: directs drawing into the target, sized to the window's size times the
    // scale (at least 1 x 1), with the viewport on it, and returns true. With a scale of 1 (or
    // more) it does nothing and returns false: the pass draws straight to the window.
    // With the sharp filter the textures of the scene are also read one level of detail finer per
    // halving of the scale (the LOD bias of the materials' texture units, log2 of the scale, until
    // present): the picture is smaller, but it is made for the window's size, and the texture
    // detail of the full-scale frame (tile joints, cracks) would otherwise be averaged away before
    // the upscale could keep it.
    bool begin(unsigned windowWidth, unsigned windowHeight, float scale, UpscaleFilter filter = UpscaleFilter::Bilinear);
    // Back to the window: brings the target's picture to the window's size with the filter
    // (nothing else of the GL state changes, apart from the viewport, which covers the window
    // afterwards).
    void present(unsigned windowWidth, unsigned windowHeight, UpscaleFilter filter);

    unsigned width() const { return _width; }
    unsigned height() const { return _height; }

private:
    void release();
    bool build(unsigned width, unsigned height);
    bool buildProgram();
    bool buildSharpProgram();
    bool buildSharpened();

    Format _format = kDefaultFormat;
    unsigned _width = 0, _height = 0;
    GLuint _framebuffer = 0, _colour = 0, _depth = 0;
    // With multisampling _framebuffer holds multisampled buffers (_sampledColour, _depth), resolved
    // through _resolveFramebuffer into _colour.
    GLuint _sampledColour = 0, _resolveFramebuffer = 0;
    GLuint _program = 0, _vertexArray = 0;
    // The sharp filter: its program (built at its first use; 0 when the driver refused it) and the
    // sharpened picture, of the target's size, that is stretched instead of the target's own.
    GLuint _sharpenProgram = 0, _sharpened = 0, _sharpenFramebuffer = 0;
    bool _sharpTried = false;
    float _lodBias = 0.f;  // set on the texture units by begin, taken back by present
    GLint _previousFramebuffer = 0;
    bool _broken = false;  // the driver refused the target: draw straight to the window
};

// The render pass's target (process-wide; GL objects of the window's context).
SceneTarget& sceneTarget();

}  // namespace orv
