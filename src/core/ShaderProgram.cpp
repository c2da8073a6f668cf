#include "core/ShaderProgram.h"

#include <GL/glew.h>

#include <cstring>
#include <fstream>
#include <iostream>

#include "Settings.h"
#include "core/AssetFile.h"
#include "core/ShaderLog.h"

namespace orv {

ShaderProgram::ShaderProgram() {
    _id = glCreateProgram();
    std::cout << std::endl;
    std::cout << "Program created with id:" << _id << std::endl;
}

namespace {

// The file name of a line `#include "name"` (blanks allowed around the parts), or empty.
std::string includedName(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) return std::string();
    std::size_t open = line.find('"', at + 8), close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos || line.find_first_not_of(" \t", at + 8) != open) return std::string();
    return line.substr(open + 1, close - open - 1);
}

// Appends the file's lines to `source`, each preceded by a newline, with the lines of `#include`d
// files (named relative to the including file's folder) in place of their include lines. GLSL
// has no include of its own: this lets the shaders share one copy of common code. Includes nest
// at most 8 deep, so a file including itself ends.
// Every file read is added to `files` (--watch rebuilds the programs whose files change). With
// `failure` set nothing is printed and the first file that cannot be read is named there instead.
// Each line appended gets its origin in `origins` when given: this file and line, and for an
// included file the include line that brought it (`includedFrom`).
void appendShaderLines(std::ifstream& file, const std::string& path, std::string& source, int depth,
                       std::vector<std::string>& files, std::string* failure,
                       std::vector<ShaderLine>* origins = nullptr, const std::string& includedFrom = "") {
    files.push_back(path);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        std::string name = includedName(line);
        if (name.empty()) {
            source += '\n';
            source += line;
            if (origins != nullptr) origins->push_back({path, number, includedFrom});
            continue;
        }
        std::size_t slash = path.find_last_of('/');
        std::string includedPath = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
        // A folder, FIFO or device named here reads as missing: opening a FIFO blocks for ever.
        std::ifstream included;
        if (depth < 8 && isLoadableFile(includedPath)) included.open(includedPath);
        if (!included.is_open()) {
            if (failure == nullptr)
                std::cout << "Error reading shader " << includedPath << std::endl;
            else if (failure->empty())
                *failure = "cannot read " + includedPath;
            continue;
        }
        appendShaderLines(included, includedPath, source, depth + 1, files, failure, origins,
                          path + ":" + std::to_string(number));
    }
}

// Where each line of a source read from `path` was written, given the origins of the lines
// appended. The source starts with a newline: its first line is the empty one before the file's
// first line, and the driver counts it.
std::vector<ShaderLine> sourceLines(const std::string& path, const std::string& source,
                                    const std::vector<ShaderLine>& origins) {
    std::vector<ShaderLine> lines;
    if (!source.empty()) lines.push_back({path, 1, ""});
    lines.insert(lines.end(), origins.begin(), origins.end());
    return lines;
}

// The text for standard error beside the driver's log: the files and lines as they were written,
// as the log counts the lines of the source after its includes were expanded.
std::string whereItFailed(const std::string& path, const std::string& log, const std::vector<ShaderLine>& lines) {
    std::string located = locateShaderLog(log, lines);
    if (located.empty())
        return "Shader " + path + " did not compile" + (lines.empty() ? " (its source is empty)" : "") + "\n";
    return "Shader " + path + " did not compile:\n" + located;
}

}  // namespace

std::string ShaderProgram::readShaderFile(const std::string& path, std::vector<std::string>* files,
                                          std::vector<ShaderLine>* lines) {
    std::vector<std::string> read;
    if (files == nullptr) files = &read;
    // Only a readable regular file is read; anything else is reported like a missing file (a
    // FIFO would block the start for ever, a folder reads as nothing).
    std::ifstream file;
    if (isLoadableFile(path)) file.open(path);
    if (!file.is_open()) {
        std::cout << "Error reading shader " << path << std::endl;
        files->push_back(path);  // watched all the same: it may appear later
        return std::string();
    }
    std::cout << "Reading shader file... " << path << std::endl;
    std::string source;
    std::vector<ShaderLine> origins;
    appendShaderLines(file, path, source, 0, *files, nullptr, &origins);
    if (lines != nullptr) *lines = sourceLines(path, source, origins);
    return source;
}

namespace {

// The driver's log of a shader or program (the two have the same pair of calls).
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    std::string log(static_cast<std::size_t>(length), '\0');
    getLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// A new shader of the type, compiled from the source; `compiled` says whether the driver took it.
GLuint compileSource(GLenum type, const std::string& source, bool& compiled) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    compiled = status == GL_TRUE;
    return shader;
}

// Compiles one file silently; 0 with the reason in `log` when it fails, and for a compile error
// the messages at the files and lines as written in `located`.
GLuint compileQuietly(GLenum type, const std::string& path, std::vector<std::string>& files, std::string& log,
                      std::string& located) {
    // Like the first read, only a readable regular file is opened: a FIFO would block the game.
    std::ifstream file;
    if (isLoadableFile(path)) file.open(path);
    if (!file.is_open()) {
        files.push_back(path);
        log = "cannot read " + path;
        return 0;
    }
    std::string source, failure;
    std::vector<ShaderLine> origins;
    appendShaderLines(file, path, source, 0, files, &failure, &origins);
    if (!failure.empty()) {
        log = failure;
        return 0;
    }
    bool compiled = false;
    GLuint shader = compileSource(type, source, compiled);
    if (compiled) return shader;
    const std::string driverLog = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    log = path + ": " + driverLog;
    located = whereItFailed(path, driverLog, sourceLines(path, source, origins));
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned ShaderProgram::buildQuietly(const std::string& vertexPath, const std::string& fragmentPath,
                                     std::vector<std::string>& files, std::string& log, std::string* located) {
    std::string where;
    GLuint vertex = compileQuietly(GL_VERTEX_SHADER, vertexPath, files, log, where);
    GLuint fragment = vertex != 0 ? compileQuietly(GL_FRAGMENT_SHADER, fragmentPath, files, log, where) : 0;
    if (located != nullptr) *located = where;
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) {
            log = "link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Flagged for deletion: they go with the program that holds them.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return program;
}

void ShaderProgram::addShader(unsigned type, const std::string& fileName) {
    const std::string path = getSetting("shaderDir") + fileName;
    std::vector<ShaderLine> lines;
    std::string source = readShaderFile(path, &_files, &lines);
    std::cout << "Compiling shader... " << std::endl;

    bool compiled = false;
    GLuint shader = compileSource(type, source, compiled);
    if (compiled) {
        std::cout << "Shader compiled ok." << std::endl;
        if (shader != 0) _shaders.push_back(shader);
        return;
    }
    std::cout << "Shader error:" << std::endl;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 0) length = 0;
    std::string log(static_cast<std::size_t>(length) + 1, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    std::cout << log.c_str() << "\n" << std::endl;
    // Beside the driver's log on standard output, standard error names the lines as written.
    std::cerr << whereItFailed(path, log.c_str(), lines) << std::flush;
}

void ShaderProgram::link() {
    for (unsigned shader : _shaders) glAttachShader(_id, shader);
    glLinkProgram(_id);
    GLint status = GL_FALSE;
    glGetProgramiv(_id, GL_LINK_STATUS, &status);

    if (status == GL_TRUE) {
        std::cout << "Program linked ok." << "\n" << std::endl;
    } else {
        std::cout << "Program error:" << std::endl;
        GLint length = 0;
        glGetProgramiv(_id, GL_INFO_LOG_LENGTH, &length);
        if (length < 0) length = 0;
        std::string log(static_cast<std::size_t>(length) + 1, '\0');
        if (length > 0) glGetProgramInfoLog(_id, length, nullptr, log.data());
        std::cout << log.c_str() << "\n" << std::endl;
    }
    for (unsigned shader : _shaders) glDeleteShader(shader);
}

}  // namespace orv
