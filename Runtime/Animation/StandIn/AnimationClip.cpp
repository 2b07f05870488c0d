#include "Runtime/Animation/StandIn/AnimationClip.h"

void SampleAnimation(GameObject&, AnimationClip&, float, int)
{
    // A stand-in clip has no curves: nothing to bind, nothing moves.
}
