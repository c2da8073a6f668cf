#include "lua/ComponentFactory.h"

#include <SFML/Graphics/Color.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "GameObject.h"
#include "components/BoxCollider.h"
#include "components/CameraComponent.h"
#include "components/CameraRayComp.h"
#include "components/CapsuleCollider.h"
#include "components/LightComponent.h"
#include "components/LightFluorComp.h"
#include "components/LuaComponent.h"
#include "components/MannequinTriggerComp.h"
#include "components/MeshCollider.h"
#include "components/MeshComponent.h"
#include "components/PlayerControls.h"
#include "components/SoundComponent.h"
#include "components/SphereCollider.h"
#include "components/SpriteComponent.h"
#include "components/TextComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/ResourceCache.h"
#include "core/SpecularMaterial.h"
#include "core/TransparencyMaterial.h"
#include "lua/NearestNames.h"
#include "platform/Utf8Path.h"

namespace orv {

namespace {

struct TypeEntry {
    const char* name;
    uint32_t hash;
    ComponentType type;
    int values;        // values the type needs at least (after the type name)
    const char* what;  // those values, for the message when they are missing
};

constexpr TypeEntry kTypes[] = {
    {"sound", 0x09CB48A6u, ComponentType::Sound, 1, "a sound file name"},
    {"light", 0x0AEB9DBBu, ComponentType::Light, 1, "a radius (or red, green, blue, radius)"},
    {"pointlight", 0x89C0D557u, ComponentType::PointLight, 1, "a radius (or red, green, blue, radius)"},
    {"spotlight", 0xAED75123u, ComponentType::SpotLight, 1, "a radius (or red, green, blue, radius)"},
    {"mesh", 0x7C71AA76u, ComponentType::Mesh, 4,
     "mesh, diffuse, specular and normal names (optionally after a material kind)"},
    {"meshcollider", 0x0AFB1B00u, ComponentType::MeshCollider, 1, "a mesh file name"},
    {"boxcollider", 0x271E9F46u, ComponentType::BoxCollider, 4, "size x, size y, size z and mass"},
    {"spherecollider", 0xAEF634AAu, ComponentType::SphereCollider, 2, "radius and mass"},
    {"capsulecollider", 0xC98D0C2Eu, ComponentType::CapsuleCollider, 3, "radius, height and mass"},
    {"lua", 0x0B87343Du, ComponentType::Lua, 1, "a script name"},
    {"camera", 0x4EF9E27Cu, ComponentType::Camera, 0, ""},
    {"raycast", 0x39D64E2Au, ComponentType::Raycast, 0, ""},
    {"sprite", 0x4615C48Cu, ComponentType::Sprite, 1, "a texture file name"},
    {"text", 0x7C737A38u, ComponentType::Text, 1, "a text"},
    {"mannequin", 0x2B622DEFu, ComponentType::Mannequin, 0, ""},
    {"controls", 0xFD120B71u, ComponentType::Controls, 0, ""},
    {kFluorLightName, kFluorLightHash, ComponentType::FluorLight, 0, ""},
};

const TypeEntry& entryOf(ComponentType type) {
    for (const TypeEntry& entry : kTypes)
        if (entry.type == type) return entry;
    return kTypes[0];  // not reached: every type has an entry
}

// The standard text-to-float conversion, but the whole text must be a number: "5abc" and "abc"
// are refused instead of becoming 5 and 0.
bool parseNumber(const std::string& text, float& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    out = std::strtof(begin, &end);
    if (end == begin) return false;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    return end == begin + text.size();
}

// A colour channel: value x 255 in single precision, truncated toward zero; its low 8 bits are
// the byte (1.5 gives 382, byte 126). Floats of magnitude 2^31 and more are multiples of 256,
// so their byte is 0, as is that of a value that is not a number.
uint8_t colorByte(float value) {
    float scaled = std::trunc(value * 255.0f);
    if (!(std::fabs(scaled) < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu);
}

// Reads the numbers of a type from the list; fills error on the first value that is no number.
class Values {
public:
    Values(const std::vector<std::string>& args, const char* typeName, std::string& error)
        : _args(args), _typeName(typeName), _error(error) {}
    // Value k from the end of the script's arguments (k = 1 is the last argument).
    const std::string& text(int k) const { return _args[static_cast<std::size_t>(k - 1)]; }
    float number(int k, const char* meaning) {
        float value = 0.0f;
        if (_error.empty() && !parseNumber(text(k), value))
            _error = std::string("addComponent: \"") + _typeName + "\" needs a number for " + meaning +
                     ", found \"" + text(k) + "\"";
        return value;
    }
    bool ok() const { return _error.empty(); }

private:
    const std::vector<std::string>& _args;
    const char* _typeName;
    std::string& _error;
};

StaticBehaviour* makeLight(ComponentType type, const std::vector<std::string>& args, Values& v) {
    bool spot = type == ComponentType::SpotLight;
    bool withColor = args.size() == 5;
    sf::Color color = spot ? sf::Color(180, 180, 140, 255) : sf::Color(100, 100, 120, 255);
    if (withColor) {
        float red = v.number(4, "red"), green = v.number(3, "green"), blue = v.number(2, "blue");
        color = sf::Color(colorByte(red), colorByte(green), colorByte(blue), 255);
    }
    float radius = v.number(1, "radius");
    if (!v.ok()) return nullptr;
    auto* light = new LightComponent(color, radius, 0.0f);
    light->_shaderParam = 0.0f;
    if (!spot) {
        light->_cosInner = light->_cosOuter = std::cos(3.1415927f);
    } else if (withColor) {
        light->_cosInner = std::cos(0.34906584f);  // 20 degrees
        light->_cosOuter = std::cos(1.0122910f);   // 58 degrees
    } else {
        light->_cosInner = std::cos(0.17453292f);  // 10 degrees
        light->_cosOuter = std::cos(0.48869219f);  // 28 degrees
    }
    return light;
}

StaticBehaviour* makeMesh(const std::vector<std::string>& args, const Values& v) {
    const std::string& mesh = v.text(4);
    const std::string& diffuse = v.text(3);
    const std::string& specular = v.text(2);
    const std::string& normal = v.text(1);
    AbstractMaterial* material = nullptr;
    if (args.size() == 5) {
        material = new SpecularMaterial(diffuse, specular, normal, 0);
    } else {
        const std::string& kind = v.text(5);
        if (kind == "specular") {
            material = new SpecularMaterial(diffuse, specular, normal, 0);
        } else if (kind == "debug") {
            material = new SpecularMaterial(diffuse, specular, normal, 1);
        } else if (kind == "glow") {
            material = new FluorescentMaterial(diffuse, specular, normal);
        } else if (kind == "emit") {
            auto* fluorescent = new FluorescentMaterial(diffuse, specular, normal);
            fluorescent->_reactionMult = 0.0f;
            material = fluorescent;
        } else if (kind == "transparent") {
            material = new TransparencyMaterial(diffuse, specular, normal);
        } else {
            // Another kind makes nothing, silently, as the kinds are matched as plain text.
            return nullptr;
        }
    }
    return new MeshComponent(mesh, material);
}

// The game's component scripts, named as "lua" takes them: paths below "lua/components/" of the
// working directory. Only read to explain a type name that matched nothing; a game with an
// enormous folder is cut short rather than walked for long.
std::vector<std::string> componentScriptNames() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    const fs::path root = "lua/components";
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    for (int seen = 0; !error && it != end && seen < 1000; it.increment(error), ++seen) {
        std::error_code fileError;  // a dangling link is skipped, not the end of the walk
        if (it->path().extension() != ".lua" || !it->is_regular_file(fileError)) continue;
        names.push_back(platform::genericUtf8FromPath(it->path().lexically_relative(root)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The line on standard error beside "Component did not exist": the name asked for and the known
// names nearest to it. For "addComponent" these are the type names and the game's component
// scripts (a script meant as a type, "player.lua" or "player", is added with "lua" and its name).
// When nothing is near, the line says "no similar names" rather than listing every type: the
// scripting reference has the table.
void reportUnknownType(const char* method, const std::vector<std::string>& args) {
    if (args.empty() || args.back().empty()) {
        std::cerr << method << ": no component type name given (the first argument names the type)" << std::endl;
        return;
    }
    const std::string& asked = args.back();
    std::vector<std::string> known;
    for (const TypeEntry& entry : kTypes) known.push_back(entry.name);
    std::vector<std::string> scripts;
    if (std::string_view(method) == "addComponent") scripts = componentScriptNames();
    // A script is near when its name with or without ".lua" is.
    std::vector<std::string> candidates = known;
    for (const std::string& script : scripts) {
        candidates.push_back(script);
        candidates.push_back(script.substr(0, script.size() - 4));
    }
    std::vector<std::string> hints;
    for (const std::string& near : nearestNames(asked, candidates)) {
        if (std::find(known.begin(), known.end(), near) != known.end()) {
            hints.push_back("\"" + near + "\"");
            continue;
        }
        std::string script = near.size() > 4 && near.compare(near.size() - 4, 4, ".lua") == 0 ? near : near + ".lua";
        std::string hint = "the script \"" + script + "\" (" + method + "(\"lua\", \"" + script + "\"))";
        if (std::find(hints.begin(), hints.end(), hint) == hints.end()) hints.push_back(hint);
    }
    std::cerr << method << ": no component type is named \"" << asked << "\"";
    if (hints.empty()) {
        std::cerr << " (no similar names)" << std::endl;
        return;
    }
    std::cerr << "; did you mean ";
    for (std::size_t i = 0; i < hints.size(); ++i)
        std::cerr << (i == 0 ? "" : i + 1 == hints.size() ? " or " : ", ") << hints[i];
    std::cerr << "?" << std::endl;
}

}  // namespace

uint32_t componentTypeHash(std::string_view name) {
    uint32_t h = 5381u;
    for (auto it = name.rbegin(); it != name.rend(); ++it) {
        auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*it)));
        h = (h * 33u) ^ c;
    }
    return h;
}

std::optional<ComponentType> componentTypeOf(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name == kFluorLightName) return ComponentType::FluorLight;
    uint32_t h = componentTypeHash(name);
    for (const TypeEntry& entry : kTypes)
        if (entry.hash == h) return entry.type;
    return std::nullopt;
}

const char* componentTypeName(ComponentType type) { return entryOf(type).name; }

const char* componentTypeNameOf(const StaticBehaviour& component) {
    // "light" and "pointlight" make the same light; the inspector names it by the shorter word.
    if (auto* light = dynamic_cast<const LightComponent*>(&component))
        return componentTypeName(light->_cosOuter > -1.0f ? ComponentType::SpotLight : ComponentType::Light);
    // findComponent knows the class behind each type; the first type whose class this is names it.
    auto* object = const_cast<StaticBehaviour*>(&component);
    for (const TypeEntry& entry : kTypes) {
        bool match = false;
        switch (entry.type) {
            case ComponentType::Sound: match = dynamic_cast<SoundComponent*>(object) != nullptr; break;
            case ComponentType::Mesh: match = dynamic_cast<MeshComponent*>(object) != nullptr; break;
            case ComponentType::MeshCollider: match = dynamic_cast<MeshCollider*>(object) != nullptr; break;
            case ComponentType::BoxCollider: match = dynamic_cast<BoxCollider*>(object) != nullptr; break;
            case ComponentType::SphereCollider: match = dynamic_cast<SphereCollider*>(object) != nullptr; break;
            case ComponentType::CapsuleCollider: match = dynamic_cast<CapsuleCollider*>(object) != nullptr; break;
            case ComponentType::Lua: match = dynamic_cast<LuaComponent*>(object) != nullptr; break;
            case ComponentType::Camera: match = dynamic_cast<CameraComponent*>(object) != nullptr; break;
            case ComponentType::Raycast: match = dynamic_cast<CameraRayComp*>(object) != nullptr; break;
            case ComponentType::Sprite: match = dynamic_cast<SpriteComponent*>(object) != nullptr; break;
            case ComponentType::Text: match = dynamic_cast<TextComponent*>(object) != nullptr; break;
            case ComponentType::Mannequin: match = dynamic_cast<MannequinTriggerComp*>(object) != nullptr; break;
            case ComponentType::Controls: match = dynamic_cast<PlayerControls*>(object) != nullptr; break;
            case ComponentType::FluorLight: match = dynamic_cast<LightFluorComp*>(object) != nullptr; break;
            case ComponentType::Light:
            case ComponentType::PointLight:
            case ComponentType::SpotLight: break;  // above
        }
        if (match) return entry.name;
    }
    return nullptr;
}

std::vector<const char*> componentTypeNames() {
    std::vector<const char*> names;
    for (const TypeEntry& entry : kTypes) names.push_back(entry.name);
    return names;
}

FactoryOutcome createComponent(const std::vector<std::string>& args) {
    FactoryOutcome outcome;
    std::optional<ComponentType> type = args.empty() ? std::nullopt : componentTypeOf(args.back());
    if (!type) {
        outcome.known = false;
        return outcome;
    }
    const TypeEntry& entry = entryOf(*type);
    int found = static_cast<int>(args.size()) - 1;  // values after the type name
    if (found < entry.values) {
        outcome.error = std::string("addComponent: \"") + entry.name + "\" needs " + entry.what + ", found " +
                        std::to_string(found) + " value(s)";
        return outcome;
    }
    Values v(args, entry.name, outcome.error);
    switch (*type) {
        case ComponentType::Sound:
            outcome.component = new SoundComponent(v.text(1));
            break;
        case ComponentType::Light:
        case ComponentType::PointLight:
        case ComponentType::SpotLight:
            outcome.component = makeLight(*type, args, v);
            break;
        case ComponentType::Mesh:
            outcome.component = makeMesh(args, v);
            break;
        case ComponentType::MeshCollider:
            outcome.component = new MeshCollider(ResourceCache::getMesh(v.text(1)));
            break;
        case ComponentType::BoxCollider: {
            float x = v.number(4, "size x"), y = v.number(3, "size y"), z = v.number(2, "size z");
            float mass = v.number(1, "mass");
            if (v.ok()) outcome.component = new BoxCollider(mass, x, y, z);
            break;
        }
        case ComponentType::SphereCollider: {
            float radius = v.number(2, "radius"), mass = v.number(1, "mass");
            if (v.ok()) outcome.component = new SphereCollider(mass, radius);
            break;
        }
        case ComponentType::CapsuleCollider: {
            float radius = v.number(3, "radius"), height = v.number(2, "height"), mass = v.number(1, "mass");
            if (v.ok()) outcome.component = new CapsuleCollider(mass, radius, height);
            break;
        }
        case ComponentType::Lua:
            outcome.component = new LuaComponent(v.text(1));
            break;
        case ComponentType::Camera:
            outcome.component = new CameraComponent();
            break;
        case ComponentType::Raycast: {
            auto* ray = new CameraRayComp();
            ray->_distance = 5.0f;
            outcome.component = ray;
            break;
        }
        case ComponentType::Sprite:
            outcome.component = new SpriteComponent(v.text(1));
            break;
        case ComponentType::Text: {
            auto* text = new TextComponent();
            text->_text.setCharacterSize(50);
            text->setText(v.text(1));
            outcome.component = text;
            break;
        }
        case ComponentType::Mannequin:
            outcome.component = new MannequinTriggerComp();
            break;
        case ComponentType::Controls:
            outcome.component = new PlayerControls();
            break;
        case ComponentType::FluorLight: {
            auto* fluor = new LightFluorComp();
            fluor->_glowColor[0] = 0.0f;
            fluor->_glowColor[1] = 0.1f;
            fluor->_glowColor[2] = 0.02f;
            fluor->_level = 2.0f;
            fluor->_gain = 0.8f;
            fluor->_decay = 0.02f;
            outcome.component = fluor;
            break;
        }
    }
    return outcome;
}

StaticBehaviour* findComponent(GameObject* object, ComponentType type) {
    switch (type) {
        case ComponentType::Sound: return object->getComponent<SoundComponent>();
        case ComponentType::Light:
        case ComponentType::PointLight:
        case ComponentType::SpotLight: return object->getComponent<LightComponent>();
        case ComponentType::Mesh: return object->getComponent<MeshComponent>();
        case ComponentType::MeshCollider: return object->getComponent<MeshCollider>();
        case ComponentType::BoxCollider: return object->getComponent<BoxCollider>();
        case ComponentType::SphereCollider: return object->getComponent<SphereCollider>();
        case ComponentType::CapsuleCollider: return object->getComponent<CapsuleCollider>();
        case ComponentType::Lua: return object->getComponent<LuaComponent>();
        case ComponentType::Camera: return object->getComponent<CameraComponent>();
        case ComponentType::Raycast: return object->getComponent<CameraRayComp>();
        case ComponentType::Sprite: return object->getComponent<SpriteComponent>();
        case ComponentType::Text: return object->getComponent<TextComponent>();
        case ComponentType::Mannequin: return object->getComponent<MannequinTriggerComp>();
        case ComponentType::Controls: return object->getComponent<PlayerControls>();
        case ComponentType::FluorLight: return object->getComponent<LightFluorComp>();
    }
    return nullptr;
}

std::string addComponentByName(GameObject* object, const std::vector<std::string>& args) {
    std::uintptr_t handle = object->handle();
    FactoryOutcome outcome = createComponent(args);
    if (!outcome.known) {
        std::cout << "Component did not exist" << std::endl;
        reportUnknownType("addComponent", args);
        return "";
    }
    if (outcome.component == nullptr) return outcome.error;
    // A script chunk ran during construction ("lua"); the object is taken again by its handle.
    if (GameObject* owner = GameObject::fromHandle(handle)) {
        owner->addComponent(outcome.component);
    } else {
        outcome.component->onDestroy();
        delete outcome.component;
    }
    return "";
}

void removeComponentByName(GameObject* object, const std::vector<std::string>& args) {
    std::optional<ComponentType> type = args.empty() ? std::nullopt : componentTypeOf(args.back());
    if (!type) {
        std::cout << "Component did not exist" << std::endl;
        reportUnknownType("removeComponent", args);
        return;
    }
    // The free of a removed component is deferred (Registry::retireComponent), so a script may
    // remove its own component while it runs: the state closes only after the call returned.
    if (StaticBehaviour* component = findComponent(object, *type)) object->removeComponent(component);
}

}  // namespace orv
