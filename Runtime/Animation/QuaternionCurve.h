#pragma once
// A clip's rotation curve: the path of the transform it drives (from the animated object's root)
// and its keys over Quaternionf. Clips keep these in their rotation-curve list; compressed clips
// store them in the form of Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h.
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include <string>

struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
    mutable int hash = 0;   // CurveIdentityHash, computed on first binding
};
