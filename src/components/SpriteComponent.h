#pragma once
// A textured 2-D sprite over the 3-D image. Like a text, it is entered into screenDrawables and
// placed once, at its start, at its object's mirrored local position (-x, y); the sprite's centre
// sits there.
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <string>

#include "DynamicBehaviour.h"

namespace orv {

// The sprites' own texture cache: the name is the path as given (relative to the working
// directory, no directory setting, no fallback). Textures are kept for the whole run. A name that
// fails prints "Error loading texture: <name>" and gives null; it is tried again next time.
sf::Texture* loadSpriteTexture(const std::string& name);

class SpriteComponent : public DynamicBehaviour {
public:
    // Shows the whole texture with its origin at the texture's centre. A texture that cannot be
    // loaded leaves the sprite empty (it draws nothing) after the loader's message.
    explicit SpriteComponent(const std::string& textureName);
    ~SpriteComponent() override;

    void start() override;
    void onDestroy() override;
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}

    sf::Sprite _sprite;

private:
    void leaveScreen();
};

}  // namespace orv
