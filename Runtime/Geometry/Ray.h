#pragma once
// A half-line: origin and normalised direction, laid out as the scripts' Ray (two Vector3).
#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f origin;
    Vector3f direction;
};
