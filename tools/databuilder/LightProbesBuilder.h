#pragma once
// The light probes asset of a level, made from its probes and its cells. Inner cells get their
// weight matrices from the probe positions here; outer cells keep the matrix K they are given.
#include "Runtime/Camera/LightProbes.h"

#include <string>
#include <vector>

namespace DataBuilder
{
    class ObjectStore;

    // The 3x3 matrix (column-major) that maps a position relative to probe 3 of the tetrahedron
    // to the weights of probes 0 to 2: the inverse of the matrix whose columns are the edges
    // from probe 3 to probes 0, 1 and 2. False when the tetrahedron is flat.
    bool CalculateInnerCellMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3, float matrix[9]);

    // A named LightProbes asset made in the store, with the inner cells' matrices calculated;
    // null (logged) when an inner cell names a probe that does not exist or is flat.
    LightProbes* MakeLightProbes(ObjectStore& store, const std::string& name, std::vector<Vector3f> positions,
                                 std::vector<Vector3f> hullNormals, std::vector<LightProbeCoefficients> coefficients,
                                 std::vector<LightProbeCell> cells);
}
