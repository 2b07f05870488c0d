#pragma once
// What tests set and read of GUIClipTexture beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/IMGUI/GUIClipTexture.h"

// Forgets the clip texture and the materials without deleting them (tests whose device or
// objects go away).
void ResetGUIClipTextureForTests();
