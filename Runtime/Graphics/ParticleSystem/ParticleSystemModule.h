#pragma once
// What every particle module shares: the module head (one word and the enabled byte), the
// mapping of a speed range onto [0, 1] and the matrices that carry vectors between the system's
// simulation space and a module's space. Modules are plain records without virtual calls.
#include <cstdint>

class Matrix4x4f;

struct ParticleSystemModule
{
    uint32_t word = 0;      // kept for the module's own use
    uint8_t enabled = 0;    // the module takes part while non-zero
};

// speed * scale + offset maps minimum to 0 and maximum to 1. A range of no width (or not
// finite) gives scale 0 and offset 0: every speed maps to 0 instead of dividing by zero.
void ComputeSpeedRangeScaleOffset(float minimum, float maximum, float& scale, float& offset);

// fromWorld: the system simulates in world space; moduleWorld: the module works in world space.
// False with two identity matrices when they agree; otherwise true, moduleToSystem the emitter
// matrix (or its affine inverse when the system is local) and systemToModule the other one.
bool GetSpaceTransforms(Matrix4x4f& moduleToSystem, Matrix4x4f& systemToModule, bool fromWorld, bool moduleWorld, const Matrix4x4f& emitterMatrix);
bool GetSpaceTransform(Matrix4x4f& moduleToSystem, bool fromWorld, bool moduleWorld, const Matrix4x4f& emitterMatrix);
