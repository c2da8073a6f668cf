// Object method "setText".
#include <optional>
#include <string>

#include "GameObject.h"
#include "components/TextComponent.h"
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {

// False when there is no text argument; every C++ object stays in this frame (see Binding.h).
bool setTextFrom(lua_State* L, GameObject* self) {
    std::optional<std::string> text = lastString(L);
    if (!text) return false;
    TextComponent* target = self->getComponent<TextComponent>();
    if (target == nullptr) {
        // A text made here keeps the constructor's size 24 ("addComponent" makes 50).
        target = new TextComponent();
        self->addComponent(target);
    }
    target->setText(*text);
    return true;
}

}  // namespace

int luaSetText(lua_State* L) {
    GameObject* self = checkSelf(L);
    if (!setTextFrom(L, self)) return argumentError(L, "setText", "a text", 0);
    return 0;
}

}  // namespace orv
