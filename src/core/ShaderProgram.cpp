#include "core/ShaderProgram.h"

#include <GL/glew.h>

#include <fstream>
#include <iostream>

#include "Settings.h"

namespace orv {

ShaderProgram::ShaderProgram() {
    _id = glCreateProgram();
    std::cout << std::endl;
    std::cout << "Program created with id:" << _id << std::endl;
}

std::string ShaderProgram::readShaderFile(const std::string& path) {
    std::ifstream file(path);
    if (!file.is_open()) {
        std::cout << "Error reading shader " << path << std::endl;
        return std::string();
    }
    std::cout << "Reading shader file... " << path << std::endl;
    std::string source, line;
    while (std::getline(file, line)) {
        source += '\n';
        source += line;
    }
    return source;
}

void ShaderProgram::addShader(unsigned type, const std::string& fileName) {
    std::string source = readShaderFile(getSetting("shaderDir") + fileName);
    std::cout << "Compiling shader... " << std::endl;

    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);

    if (status == GL_TRUE) {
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
