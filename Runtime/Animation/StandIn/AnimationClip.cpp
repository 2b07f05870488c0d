#include "Runtime/Animation/StandIn/AnimationClip.h"

void SampleAnimation(GameObject&, AnimationClip&, float, int)
{
    // No curve binding yet: nothing to bind, nothing moves.
}
