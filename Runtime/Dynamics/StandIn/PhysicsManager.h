#pragma once
// Stand-in for the player loop's hooks into the physics integration: the physics manager of
// manager-table slot 10 and the physics random state. There is no physics scene yet, so every
// step has nothing to simulate. The physics area replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Utilities/RandomGeneratorState.h"

class PhysicsManager
{
public:
    // Before the first fixed step of a frame: interpolated bodies back on their physics pose.
    void ResetInterpolations() {}
    // One fixed step of the physics scene.
    void FixedUpdate() {}
    // After the fixed steps: interpolated bodies between the last two poses.
    void InterpolateRigidbodies() {}
    // After the late update pass, while the device is valid.
    void SimulateClothScenes() {}
    // Instead of fixed steps when the time scale is 0.
    void SimulateZeroStep() {}
};

// The physics manager while slot 10 holds one, else null.
inline PhysicsManager* GetPhysicsManagerPtr()
{
    static PhysicsManager manager;
    return FindGameManager(kPhysicsManagerSlot) != nullptr ? &manager : nullptr;
}

// The generator of the physics module; seeded with 1 at process start and at every level change.
inline RandomGeneratorState PhysicsRandomState = RandomGeneratorState::FromSeed(1);
