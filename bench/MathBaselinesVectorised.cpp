// Built with the default flags: the same scalar source as the compiler vectorises it.
#include "bench/MathBaselines.h"
#include "tests/Runtime/Math/KernelReference.h"

#include <cstring>

namespace vectorised_baseline
{
#include "bench/MathBaselines.inc"
}
