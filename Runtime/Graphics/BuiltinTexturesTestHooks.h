#pragma once
// What tests set and read of BuiltinTextures beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/Graphics/BuiltinTextures.h"

// Destroys the built-in textures and forgets them, so that the next InitializeBuiltinTextures
// builds them again (tests).
void CleanupBuiltinTexturesForTests();
