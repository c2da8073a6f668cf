/*
 * Ties each component to the registry's start queue and, through attachTo, to a single owner that
 * attachTo never replaces.
 */
#include "StaticBehaviour.h"

#include <iostream>

#include "Registry.h"
#include "GameObject.h"

namespace orv {

StaticBehaviour::StaticBehaviour() { Registry::instance()._unstartedComponents.push_back(this); }

StaticBehaviour::~StaticBehaviour() {
    Registry::instance()._unstartedComponents.removeAll(this);
}

bool StaticBehaviour::attachTo(GameObject* target) {
    if (target == nullptr) return false;
    // Tested before the foreign-owner case, so a repeated attach gets its own message.
    if (_owner == target || target->_components.contains(this)) {
        std::cout << "Component already part of this parent" << std::endl;
        return false;
    }
    if (_owner != nullptr) {
        std::cout << "Component already belongs to object \"" << _owner->getName() << "\"; not attached to \""
                  << target->getName() << "\"" << std::endl;
        return false;
    }
    // Only the back pointer is set; target->_components stays unchanged here.
    _owner = target;
    return true;
}

}  // namespace orv
