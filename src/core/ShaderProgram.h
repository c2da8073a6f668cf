#pragma once
// One GL program object built from GLSL files of the shader directory. Every step is reported on
// standard output; nothing is thrown and the caller gets no status.
#include <string>
#include <vector>

namespace orv {

class ShaderProgram {
public:
    // Creates the GL program and prints its id.
    ShaderProgram();
    // Releases only the list of shader ids: programs live for the rest of the run.
    virtual ~ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles "shaderDir" + fileName as a shader of the given type (GL_VERTEX_SHADER,
    // GL_FRAGMENT_SHADER); a shader that compiled is remembered for link().
    void addShader(unsigned type, const std::string& fileName);
    // Attaches the remembered shaders, links and reports; then flags the shaders for deletion.
    void link();

    // The file's lines, each preceded by a newline (so the text starts with one and does not end
    // with one); empty when the file cannot be opened (with a message). A line `#include "name"`
    // is replaced by the lines of that file, from the including file's folder, without a message
    // of its own unless it cannot be read.
    static std::string readShaderFile(const std::string& path);

    unsigned _id = 0;
    std::vector<unsigned> _shaders;
};

}  // namespace orv
