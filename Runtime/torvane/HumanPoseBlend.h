#pragma once
// Human pose arithmetic in muscle space: the root and the four goals' transforms are treated as
// transforms, body and finger muscles as plain numbers. Goal weights, look-at values and the
// hands' other values are never written; the destination keeps its own. The destination may be
// one of the sources. Four-lane arithmetic; nothing allocates.
#include "Runtime/torvane/HumanPoseMask.h"

namespace torvane
{
    // Root and goals a composed with b; muscles a + b.
    void AddHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
    // Root and goals InverseMultiplyXform(b, a); muscles a - b.
    void SubtractHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
    // Root and goals WeightXform(source, w); muscles source * w.
    void WeightHumanPose(HumanPose& destination, const HumanPose& source, float w);
    // The weighted mix of count poses; a weight total below 1 pulls the rotations towards the
    // identity (and translations towards 0) by the rest.
    void BlendHumanPosesWeighted(HumanPose& destination, const HumanPose* const* sources, const float* weights, uint32_t count);
    // Additive layer: masked muscles += w * source, masked root and goals composed with the
    // source weighted by w. Nothing for w <= 0.
    void AddHumanPoseMasked(HumanPose& destination, const HumanPose& source, float w, const HumanMask& mask);
    // Override layer: masked parts move towards the source by w (copied for w >= 1); parts
    // outside the mask stay. Nothing for w <= 0.
    void LerpHumanPoseMasked(HumanPose& destination, const HumanPose& source, float w, const HumanMask& mask);
    // Reflection left to right in the body's plane of symmetry. Twice gives the pose back, but
    // for muscles 13 and 17, which become 0.
    void MirrorHumanPose(HumanPose& pose);
}
