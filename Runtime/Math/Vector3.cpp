/*
 * Normalises a vector by scaling with its largest component, so that squaring cannot overflow.
 */
#include "Runtime/Math/Vector3.h"

void NormalizeRobust(Vector3f& out, const Vector3f& v, float& invLength)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) < Vector3f::epsilon ? 0.0F : v[i];

    int largest = std::fabs(c[1]) > std::fabs(c[0]) ? 1 : 0;
    if (std::fabs(c[2]) > std::fabs(c[largest]))
        largest = 2;

    const float magnitude = std::fabs(c[largest]);
    if (magnitude == 0.0F)
    {
        out = Vector3f(0.0F, 1.0F, 0.0F);
        invLength = 0.0F;
        return;
    }

    // Dividing by the largest component first keeps the squares at most 1.
    const int j = (largest + 1) % 3;
    const int k = (largest + 2) % 3;
    const float a = c[j] / magnitude;
    const float b = c[k] / magnitude;
    // The 1 is the largest component's own squared ratio. For (3, 0, 4): a = 0.75, b = 0, inv =
    // 0.8, giving (0.6, 0, 0.8) and invLength 0.2.
    const float inv = 1.0F / std::sqrt(1.0F + a * a + b * b);
    out[largest] = c[largest] < 0.0F ? -inv : inv;
    out[j] = a * inv;
    out[k] = b * inv;
    invLength = inv / magnitude;
}
