#pragma once
// How a mesh component's mesh is drawn: program, three textures (diffuse, specular, normal map)
// and per-draw uniforms. Each concrete class owns one program shared by all its instances.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace orv {

class CameraComponent;
class Mesh;
class MeshComponent;
class ShaderProgram;
class Texture;

class AbstractMaterial {
public:
    AbstractMaterial();
    virtual ~AbstractMaterial();
    AbstractMaterial(const AbstractMaterial&) = delete;
    AbstractMaterial& operator=(const AbstractMaterial&) = delete;

    // Draws the component's mesh with this material as seen by the camera.
    virtual void render(MeshComponent* meshComponent, CameraComponent* camera) = 0;

    // Whether the address belongs to a material that has not been freed (for code that keeps a
    // material pointer beyond the mesh component that owns it).
    static bool isLive(const AbstractMaterial* material);

    // What the render pass fixed for the draw it is issuing: the mesh and the model matrix as
    // they were when the mesh component queued the draw (a script may move the object or swap the
    // mesh later in the same pass, or remove the component), the number of lights in the block as
    // it was then (the pass has put the records of that moment into the block), and the records
    // that cannot reach the mesh (bit j: record j; sent to the shaders as "unreachedLights").
    // Null outside the pass's draws: a material drawing on its own reads its component as it is
    // now, with the lights as they are now, and every light may reach it.
    struct QueuedDraw {
        const Mesh* mesh = nullptr;
        glm::mat4 model{1.0f};
        uint32_t unreachedLights = 0;
        int32_t lightCount = 0;
    };
    static const QueuedDraw* queuedDraw;

    // Whether a draw with this material would reach the mesh draw (its three textures exist).
    bool canDraw() const;
    // Adds a mesh's triangles to triangleCount: what one draw of it counts, drawn or culled.
    static void countTriangles(const Mesh& mesh);

    // The files every program built so far was read from (includes too), for --watch.
    static std::vector<std::string> shaderFiles();
    // How many programs have been built so far: --watch asks for the files above only when it grows.
    static std::size_t builtProgramCount();
    // Rebuilds every built program that reads the file (--watch). A program the driver refuses
    // keeps its old one, and the driver's log is printed. True when at least one program was
    // rebuilt and none was refused.
    static bool rebuildProgramsReading(const std::string& path);

    // Mesh components drawing with this material. The last one to go deletes it.
    int _users = 0;
    // Whether the material has drawn once. Its first draw happens even out of view: a software
    // rasteriser builds its code for a program and texture set at the first draw, and that is
    // better done in the first frame than at the moment the mesh comes into view.
    bool _drawnOnce = false;

    // Locations of one class's program, looked up once when the program is built (and again
    // when --watch rebuilds it).
    struct Program {
        ShaderProgram* shader = nullptr;
        int mvpMatrix = -1, mMatrix = -1, mvMatrix = -1, lightsNr = -1, unreachedLights = -1;
        int reactionMult = -1, selectionMult = -1, glow = -1;
        int diffuseTexture = -1, specularTexture = -1, normalTexture = -1;
        int vertex = -1, normal = -1, tangent = -1, uv = -1;
        unsigned lightsBlock = 0;
        unsigned id() const;
        // What it is built from, for a rebuild.
        const char* vertexFile = nullptr;
        const char* fragmentFile = nullptr;
        bool fluorescent = false;
    };

protected:
    // Looks up the program's uniform, block and attribute locations.
    static void lookUpLocations(Program& program);
    // Builds a class's program from its two shader files, once (fluorescent adds its uniforms).
    static void buildProgram(Program& program, const char* vertexFile, const char* fragmentFile, bool fluorescent);

    // Fetches the three textures from the cache, remembering their names for messages.
    void fetchTextures(const std::string& diffuse, const std::string& specular, const std::string& normal);

    // The matrices of one draw.
    struct Matrices {
        glm::mat4 model, view, projection, modelView, mvp;
    };
    // Common first half of a draw: checks that there is something to draw, selects the program,
    // binds the textures and uploads the matrices. False when nothing may be drawn.
    bool beginDraw(const Program& program, MeshComponent* meshComponent, CameraComponent* camera, Matrices& out);
    // Common second half: "lightsNr", the mesh draw, the triangle count.
    static void finishDraw(const Program& program, MeshComponent* meshComponent);
    // The mesh a draw shows: the queued one inside the pass, else the component's.
    static const Mesh* meshOf(const MeshComponent* meshComponent);
    // Closing steps of the specular and fluorescent classes: textures and program unbound.
    static void unbindAll(const Program& program);

    Texture* _diffuseTexture = nullptr;
    Texture* _specularTexture = nullptr;
    Texture* _normalTexture = nullptr;
    std::string _textureNames[3];
    bool _reportedMissing = false;
};

}  // namespace orv
