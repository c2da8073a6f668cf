#include "components/PlayerControls.h"

#include "Registry.h"

namespace orv {

void PlayerControls::start() {
    Registry& registry = Registry::instance();
    // Queued objects are found by name too; destroying one again only prints the registry's note.
    if (GameObject* startScreen = registry.findObject("StartS")) registry.destroy(startScreen, true);
}

}  // namespace orv
