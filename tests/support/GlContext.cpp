#include "GlContext.h"

#include <dlfcn.h>

namespace orv::test {

std::unique_ptr<sf::Context> makeGlContext() {
    auto context = std::make_unique<sf::Context>();
    // RTLD_NOLOAD only marks a driver already loaded as never to be unloaded; other drivers are
    // left as they are.
    for (const char* driver : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(driver, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return context;
}

}  // namespace orv::test
