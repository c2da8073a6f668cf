#pragma once
// One GL program object built from GLSL files of the shader directory. Every step is reported on
// standard output; nothing is thrown and the caller gets no status.
#include <string>
#include <vector>

#include "core/ShaderLog.h"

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
    // Every file read (the file and its includes) is added to `files` when given; `lines` gets
    // where each line of the result was written (file and line, see ShaderLog.h).
    static std::string readShaderFile(const std::string& path, std::vector<std::string>* files = nullptr,
                                      std::vector<ShaderLine>* lines = nullptr);

    // Compiles and links a new program from two files without printing anything (the live reload
    // of --watch); the files read are added to `files`. 0 when a file cannot be read or the
    // driver refuses the program, with its log in `log`; for a compile error `located` (when
    // given) gets its messages at the files and lines as written, as addShader tells them.
    static unsigned buildQuietly(const std::string& vertexPath, const std::string& fragmentPath,
                                 std::vector<std::string>& files, std::string& log, std::string* located = nullptr);

    unsigned _id = 0;
    std::vector<unsigned> _shaders;
    // The files the program was built from, includes too (paths as read).
    std::vector<std::string> _files;
};

}  // namespace orv
