#pragma once
// Empties the registry between scene-tree tests that need no window: every live root is
// destroyed and freed, three rounds so that objects made by onDestroy hooks go too.
#include "GameObject.h"
#include "Registry.h"

namespace orv::test {

inline void clearRegistry() {
    Registry& reg = Registry::instance();
    for (int i = 0; i < 3; ++i) {
        reg.registerAndStart();
        for (GameObject* root : reg._rootObjects.snapshot())
            if (root->_state == 1) reg.destroy(root, true);
        reg.processDeletion();
    }
}

}  // namespace orv::test
