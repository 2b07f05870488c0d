#pragma once
// What tests set and read of FrameDriver beyond its product interface; only tests and the
// implementation include this.
#include "Classes/FrameDriver.h"

// Runs after the Update pass of every frame when set (hosts that drive the player from code).
void SetPlayerFrameHook(void (*hook)());
