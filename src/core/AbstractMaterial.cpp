#include "core/AbstractMaterial.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "GameObject.h"
#include "Settings.h"
#include "Time.h"
#include "components/CameraComponent.h"
#include "components/MeshComponent.h"
#include "core/Lights.h"
#include "core/Mesh.h"
#include "core/RenderState.h"
#include "core/ResourceCache.h"
#include "core/ShaderProgram.h"
#include "core/Texture.h"

namespace orv {

namespace {
// The programs built so far (each material class has one); never freed, as the programs.
std::vector<AbstractMaterial::Program*>& builtPrograms() {
    static auto* list = new std::vector<AbstractMaterial::Program*>;
    return *list;
}

// Never freed, so it outlives every material freed during static destruction.
std::unordered_set<const AbstractMaterial*>& liveMaterials() {
    static auto* set = new std::unordered_set<const AbstractMaterial*>;
    return *set;
}
}  // namespace

const AbstractMaterial::QueuedDraw* AbstractMaterial::queuedDraw = nullptr;

AbstractMaterial::AbstractMaterial() { liveMaterials().insert(this); }
AbstractMaterial::~AbstractMaterial() { liveMaterials().erase(this); }

bool AbstractMaterial::isLive(const AbstractMaterial* material) {
    return material != nullptr && liveMaterials().count(material) != 0;
}

unsigned AbstractMaterial::Program::id() const { return shader != nullptr ? shader->_id : 0; }

void AbstractMaterial::buildProgram(Program& p, const char* vertexFile, const char* fragmentFile, bool fluorescent) {
    if (p.shader != nullptr) return;
    // The block's buffer must exist before it is bound; Game creates it at start-up.
    createLightsBuffer();

    p.shader = new ShaderProgram();
    p.shader->addShader(GL_VERTEX_SHADER, vertexFile);
    p.shader->addShader(GL_FRAGMENT_SHADER, fragmentFile);
    p.shader->link();
    p.vertexFile = vertexFile;
    p.fragmentFile = fragmentFile;
    p.fluorescent = fluorescent;
    builtPrograms().push_back(&p);
    lookUpLocations(p);
    std::cout << "GL buffer data: " << p.lightsBlock << std::endl;
}

std::vector<std::string> AbstractMaterial::shaderFiles() {
    std::vector<std::string> files;
    for (const Program* p : builtPrograms())
        for (const std::string& f : p->shader->_files)
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    return files;
}

std::size_t AbstractMaterial::builtProgramCount() { return builtPrograms().size(); }

bool AbstractMaterial::rebuildProgramsReading(const std::string& path) {
    bool rebuilt = false, refused = false;
    for (Program* p : builtPrograms()) {
        std::vector<std::string>& files = p->shader->_files;
        if (std::find(files.begin(), files.end(), path) == files.end()) continue;
        std::vector<std::string> read;
        std::string log, located;
        const std::string dir = getSetting("shaderDir");
        GLuint id = ShaderProgram::buildQuietly(dir + p->vertexFile, dir + p->fragmentFile, read, log, &located);
        if (id == 0) {
            refused = true;
            std::cout << "Could not reload shader program " << p->vertexFile << " + " << p->fragmentFile
                      << ", the old one stays:\n" << log << std::endl;
            // The driver's line numbers count included lines too: standard error tells them as written.
            std::cerr << located << std::flush;
            continue;
        }
        glDeleteProgram(p->shader->_id);
        p->shader->_id = id;
        files = std::move(read);
        lookUpLocations(*p);
        rebuilt = true;
    }
    // The next draw selects its program again.
    boundProgram = -1;
    return rebuilt && !refused;
}

void AbstractMaterial::lookUpLocations(Program& p) {
    const bool fluorescent = p.fluorescent;
    GLuint id = p.shader->_id;

    p.mvpMatrix = glGetUniformLocation(id, "mvpMatrix");
    p.mMatrix = glGetUniformLocation(id, "mMatrix");
    p.mvMatrix = glGetUniformLocation(id, "mvMatrix");
    // Looked up like the others but never set: the lights come from the block.
    (void)glGetUniformLocation(id, "lightPos");
    (void)glGetUniformLocation(id, "lightPosC");
    p.lightsNr = glGetUniformLocation(id, "lightsNr");
    if (fluorescent) {
        p.reactionMult = glGetUniformLocation(id, "reactionMult");
        p.selectionMult = glGetUniformLocation(id, "selectionMult");
    }
    p.diffuseTexture = glGetUniformLocation(id, "diffuseTexture");
    p.specularTexture = glGetUniformLocation(id, "specularTexture");
    p.normalTexture = glGetUniformLocation(id, "normalTexture");

    // The block is the program's only one (index 0) and keeps binding 0, so the buffer goes to
    // the binding point of the same number.
    p.lightsBlock = glGetUniformBlockIndex(id, "Lights");
    if (p.lightsBlock != GL_INVALID_INDEX) glBindBufferBase(GL_UNIFORM_BUFFER, p.lightsBlock, lightsBuffer);

    p.vertex = glGetAttribLocation(id, "vertex");
    p.normal = glGetAttribLocation(id, "normal");
    p.tangent = glGetAttribLocation(id, "tangent");
    if (fluorescent) p.glow = glGetUniformLocation(id, "glow");
    p.uv = glGetAttribLocation(id, "uv");
    // Not every program has it (shaders written before it existed light with every record).
    p.unreachedLights = glGetUniformLocation(id, "unreachedLights");
}

void AbstractMaterial::fetchTextures(const std::string& diffuse, const std::string& specular,
                                     const std::string& normal) {
    _textureNames[0] = diffuse;
    _textureNames[1] = specular;
    _textureNames[2] = normal;
    _diffuseTexture = ResourceCache::getTexture(diffuse);
    _specularTexture = ResourceCache::getTexture(specular);
    _normalTexture = ResourceCache::getTexture(normal);
}

bool AbstractMaterial::canDraw() const {
    return _diffuseTexture != nullptr && _specularTexture != nullptr && _normalTexture != nullptr;
}

void AbstractMaterial::countTriangles(const Mesh& mesh) {
    triangleCount += static_cast<int32_t>(static_cast<float>(mesh._indices.size()) / 3.0f);
}

const Mesh* AbstractMaterial::meshOf(const MeshComponent* meshComponent) {
    return queuedDraw != nullptr ? queuedDraw->mesh : meshComponent->_mesh;
}

bool AbstractMaterial::beginDraw(const Program& p, MeshComponent* meshComponent, CameraComponent* camera,
                                 Matrices& out) {
    if (meshComponent == nullptr || meshOf(meshComponent) == nullptr || camera == nullptr) return false;
    // A queued draw carries its own matrix: its component may have been removed since (a removed
    // component has no owner) and still draws, as it would have when it was reached.
    if (queuedDraw == nullptr && meshComponent->_owner == nullptr) return false;
    // A texture and its fallback both failed to load: there is nothing to bind, so the mesh is
    // not drawn. Said once per material, not once per frame.
    Texture* textures[3] = {_diffuseTexture, _specularTexture, _normalTexture};
    for (int i = 0; i < 3; ++i) {
        if (textures[i] != nullptr) continue;
        if (!_reportedMissing) {
            _reportedMissing = true;
            std::cout << "Material not drawn: texture \"" << _textureNames[i]
                      << "\" could not be loaded, nor its fallback \"error.dds\"" << std::endl;
        }
        return false;
    }

    GLuint id = p.id();
    if (static_cast<int32_t>(id) != boundProgram) {
        glUseProgram(id);
        boundProgram = static_cast<int32_t>(id);
    }
    const int samplers[3] = {p.diffuseTexture, p.specularTexture, p.normalTexture};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]->_id);
        glUniform1i(samplers[i], i);
    }

    out.model = queuedDraw != nullptr ? queuedDraw->model : meshComponent->_owner->_worldTransform;
    out.view = camera->_view;
    out.projection = camera->_projection;
    out.modelView = out.view * out.model;
    out.mvp = out.projection * out.modelView;
    glUniformMatrix4fv(p.mvpMatrix, 1, GL_FALSE, glm::value_ptr(out.mvp));
    glUniformMatrix4fv(p.mMatrix, 1, GL_FALSE, glm::value_ptr(out.model));
    glUniformMatrix4fv(p.mvMatrix, 1, GL_FALSE, glm::value_ptr(out.modelView));
    return true;
}

void AbstractMaterial::finishDraw(const Program& p, MeshComponent* meshComponent) {
    // The block holds 16 records; the shaders must not read past the ones written. A queued draw
    // counts the lights of its moment in the pass.
    glUniform1i(p.lightsNr, queuedDraw != nullptr ? queuedDraw->lightCount : lightsInBlock());
    // Lights the render pass found unable to reach this mesh: the shaders skip them.
    glUniform1ui(p.unreachedLights, queuedDraw != nullptr ? queuedDraw->unreachedLights : 0u);
    const Mesh* mesh = meshOf(meshComponent);
    mesh->draw(p.vertex, p.normal, p.tangent, p.uv);
    countTriangles(*mesh);
}

void AbstractMaterial::unbindAll(const Program& p) {
    const int samplers[3] = {p.diffuseTexture, p.specularTexture, p.normalTexture};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUniform1i(samplers[i], i);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    boundProgram = 0;
}

}  // namespace orv
