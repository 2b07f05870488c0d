#pragma once
// What tests set and read of Texture2D beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/Graphics/Texture2D.h"

// The textures queued and not yet uploaded (tests).
int GetQueuedTextureCountForTests();
