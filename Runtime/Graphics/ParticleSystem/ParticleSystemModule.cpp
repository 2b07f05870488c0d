/*
 * Holds the arithmetic that particle modules share: a linear mapping of a speed range onto 0 to 1,
 * and the matrices between a module's space and the simulation space.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

void ComputeSpeedRangeScaleOffset(float minimum, float maximum, float& scale, float& offset)
{
    const float span = maximum - minimum;
    // The negated comparison also catches a NaN span. A reversed range passes, because only the
    // width is tested: 6 to 2 gives scale -0.25 and offset 1.5, so 6 maps to 0 and 2 to 1.
    if (!(std::fabs(span) > 1e-6f) || !std::isfinite(span))
    {
        scale = 0.0f;
        offset = 0.0f;
        return;
    }
    scale = 1.0f / span;
    // For a range of 2 to 6 the scale is 0.25 and the offset -0.5, so a speed of 4 maps to 0.5.
    offset = -minimum * scale;
}

bool GetSpaceTransforms(Matrix4x4f& moduleToSystem, Matrix4x4f& systemToModule, bool fromWorld, bool moduleWorld, const Matrix4x4f& emitterMatrix)
{
    if (fromWorld == moduleWorld)
    {
        moduleToSystem.SetIdentity();
        systemToModule.SetIdentity();
        return false;
    }
    Matrix4x4f inverse;
    InvertMatrix4x4Affine(emitterMatrix.GetPtr(), inverse.GetPtr());
    if (fromWorld)
    {
        // Module in the emitter's local space, system in world space.
        moduleToSystem = emitterMatrix;
        systemToModule = inverse;
    }
    else
    {
        moduleToSystem = inverse;
        systemToModule = emitterMatrix;
    }
    return true;
}

bool GetSpaceTransform(Matrix4x4f& moduleToSystem, bool fromWorld, bool moduleWorld, const Matrix4x4f& emitterMatrix)
{
    Matrix4x4f unused;
    return GetSpaceTransforms(moduleToSystem, unused, fromWorld, moduleWorld, emitterMatrix);
}
