#pragma once
// Meshes, textures and sounds by file name, each loaded once and shared; a name that cannot be
// loaded is answered with the fallback asset ("error.obj", "error.dds", "error.wav").
#include <string>

namespace orv {

class Mesh;
class Texture;
class Sound;

class ResourceCache {
public:
    static Mesh* getMesh(std::string name);
    static Texture* getTexture(std::string name);
    static Sound* getSound(std::string name);
};

}  // namespace orv
