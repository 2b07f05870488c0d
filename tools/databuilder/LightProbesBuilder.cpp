/*
 * Builds a light probes asset from probe positions and tetrahedral cells. Each cell that is not
 * outer has its four probe indices checked and its weight matrix calculated in the local copy of
 * the cells. The asset is made only once the whole list has passed, and the arrays are then moved
 * into it, so a bad cell leaves nothing behind in the store.
 */
#include "tools/databuilder/LightProbesBuilder.h"

#include "Runtime/Utilities/Logging/Logging.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <cmath>

namespace DataBuilder
{
    bool CalculateInnerCellMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3, float matrix[9])
    {
        const Vector3f e0 = p0 - p3, e1 = p1 - p3, e2 = p2 - p3;
        // The rows of the inverse are the cross products of the other two columns over the
        // determinant.
        const Vector3f r0 = Cross(e1, e2), r1 = Cross(e2, e0), r2 = Cross(e0, e1);
        // Six times the signed volume of the tetrahedron: edges along the three unit axes give 1,
        // and swapping two probes gives -1, so only the magnitude is tested.
        const float determinant = Dot(e0, r0);
        // Written as a negated comparison so that a NaN determinant is refused too.
        if (!(std::fabs(determinant) > 1e-12f))
            return false;
        const Vector3f rows[3] = {r0, r1, r2};
        // Stored by columns: row 0, column 1 of the inverse lands in matrix[3].
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                matrix[column * 3 + row] = rows[row][column] / determinant;
        return true;
    }

    LightProbes* MakeLightProbes(ObjectStore& store, const std::string& name, std::vector<Vector3f> positions,
                                 std::vector<Vector3f> hullNormals, std::vector<LightProbeCoefficients> coefficients,
                                 std::vector<LightProbeCell> cells)
    {
        const int probeCount = static_cast<int>(positions.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            LightProbeCell& cell = cells[i];
            if (cell.IsOuter())
                continue;
            bool known = true;
            for (int index : cell.indices)
                known = known && index >= 0 && index < probeCount;
            // The index test comes first and short-circuits, so positions is not read with an
            // index outside it.
            if (!known || !CalculateInnerCellMatrix(positions[cell.indices[0]], positions[cell.indices[1]], positions[cell.indices[2]],
                                                    positions[cell.indices[3]], cell.matrix))
            {
                ErrorString(("Light probe cell " + std::to_string(i) + " of \"" + name + "\" is not a tetrahedron of its probes").c_str());
                return nullptr;
            }
        }
        LightProbes* probes = static_cast<LightProbes*>(store.MakeAsset(ClassID(LightProbes), name));
        if (probes != nullptr)
            probes->SetData(std::move(positions), std::move(hullNormals), std::move(coefficients), std::move(cells));
        return probes;
    }
}
