#include <iostream>

#include "Game.h"
#include "Settings.h"

int main() {
    // The start-up report uses printf, everything else std::cout; they need not stay in order.
    std::ios::sync_with_stdio(false);
    orv::loadSettings();
    orv::Game::instance().run();
    return 0;
}
