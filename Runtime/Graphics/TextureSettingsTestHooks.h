#pragma once
// What tests set and read of TextureSettings beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/Graphics/TextureSettings.h"

// Back to the start-up values (mode 1, limits 1 and 16, limit 0), for tests.
void ResetTextureSettingsForTests();
