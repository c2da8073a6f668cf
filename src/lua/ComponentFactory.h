#pragma once
// Components by type name: what the object methods "addComponent" and "removeComponent" build on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class GameObject;
class StaticBehaviour;

// Type names are matched by this 32-bit hash: from the last character to the first,
// h = (33 * h) XOR c, starting at 5381, each character a signed byte sign-extended to 32 bits.
uint32_t componentTypeHash(std::string_view name);

enum class ComponentType {
    Sound, Light, PointLight, SpotLight, Mesh, MeshCollider, BoxCollider, SphereCollider,
    CapsuleCollider, Lua, Camera, Raycast, Sprite, Text, Mannequin, Controls, FluorLight
};

// The fluorescent light's type name. The type is known by its hash 0x988AEFAA, which no word
// name we tried produces; "fluorlight" (hash 0x89A1A659) selects it as well as any text with
// that hash.
inline constexpr const char* kFluorLightName = "fluorlight";
inline constexpr uint32_t kFluorLightHash = 0x988AEFAAu;

// The type a name selects; nothing for the empty name and for a hash of no type.
std::optional<ComponentType> componentTypeOf(std::string_view name);
// The table's name of a type ("fluorlight" for the fluorescent light).
const char* componentTypeName(ComponentType type);
// The type name a script gives for the component's class, as the inspector shows it: "light" for
// a light without a cone, "spotlight" for one with a cone, the table's name for the other
// classes; null for a component of a class no type name makes.
const char* componentTypeNameOf(const StaticBehaviour& component);
// Every type name scripts can use, in the table's order (the documentation is checked against it).
std::vector<const char*> componentTypeNames();

// Builds a component from the argument list as the string reader gives it: last argument first,
// so the type name is the last element and the values are taken from the start of the list
// (value k from the end of the script's arguments is args[k - 1]). Returns null with `error` set
// when the list is too short or a number is not a number; null with `error` empty when the
// type makes nothing from these values (a "mesh" of an unknown material kind) or the type name
// selects no type (`known` false then).
struct FactoryOutcome {
    StaticBehaviour* component = nullptr;
    bool known = true;
    std::string error;
};
FactoryOutcome createComponent(const std::vector<std::string>& args);

// The object's first component of the type's class (getComponent order); the three light
// names all find the first LightComponent.
StaticBehaviour* findComponent(GameObject* object, ComponentType type);

// The whole of "addComponent" / "removeComponent" after the arguments were read: messages
// printed, component attached or removed. Returns the text of a Lua error to raise, or "".
std::string addComponentByName(GameObject* object, const std::vector<std::string>& args);
void removeComponentByName(GameObject* object, const std::vector<std::string>& args);

}  // namespace orv
