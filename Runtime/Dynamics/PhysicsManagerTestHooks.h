#pragma once
// What tests do to the physics manager beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/Dynamics/PhysicsManager.h"

// For tests of the fallback: the kit is stopped and started again (refused while bodies live).
void RestartPhysicsKitForTests();
