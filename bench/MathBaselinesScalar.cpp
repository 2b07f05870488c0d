// Built with the vectorisers off (see bench/CMakeLists.txt): the plain scalar baseline.
#include "bench/MathBaselines.h"
#include "tests/Runtime/Math/KernelReference.h"

#include <cstring>

namespace scalar_baseline
{
#include "bench/MathBaselines.inc"
}
