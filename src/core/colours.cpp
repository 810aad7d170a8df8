// The colour scheme's one instance.
#include "core/colours.h"

ColourScheme& colours() {
    static ColourScheme scheme;
    return scheme;
}

void colours_reset() { colours() = ColourScheme{}; }
