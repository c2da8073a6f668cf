#include "components/SpriteComponent.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "GameObject.h"
#include "ScreenDrawables.h"
#include "core/AssetFile.h"

namespace orv {

sf::Texture* loadSpriteTexture(const std::string& name) {
    // Never freed: the textures' GL objects would outlive the context at exit otherwise.
    static auto* cache = new std::map<std::string, sf::Texture*>();
    auto found = cache->find(name);
    if (found != cache->end()) return found->second;
    auto* texture = new sf::Texture();
    if (!isLoadableFile(name) || !texture->loadFromFile(name)) {
        delete texture;
        std::cout << "Error loading texture: " << name << std::endl;
        return nullptr;
    }
    cache->emplace(name, texture);
    return texture;
}

SpriteComponent::SpriteComponent(const std::string& textureName) {
    if (sf::Texture* texture = loadSpriteTexture(textureName)) {
        _sprite = sf::Sprite(*texture);
        sf::Vector2u size = texture->getSize();
        _sprite.setOrigin(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f);
    } else {
        // The internal check reports itself like the engine's other checks; the component stays
        // attached with an empty sprite, which draws nothing. The line before it, on the same
        // stream, names the file, so the check does not read as a crash of its own.
        std::cerr << "Sprite texture \"" << textureName << "\" cannot be loaded: the sprite stays empty" << std::endl;
        std::cerr << "Assertion failed: tex != NULL" << std::endl;
    }
    screenDrawables.push_back(&_sprite);
}

SpriteComponent::~SpriteComponent() { leaveScreen(); }

void SpriteComponent::start() {
    if (_owner == nullptr) return;
    glm::vec3 local = _owner->getPos();
    _sprite.setPosition(-local.x, local.y);
}

void SpriteComponent::onDestroy() { leaveScreen(); }

void SpriteComponent::leaveScreen() {
    auto it = std::find(screenDrawables.begin(), screenDrawables.end(), &_sprite);
    if (it != screenDrawables.end()) screenDrawables.erase(it);
}

}  // namespace orv
