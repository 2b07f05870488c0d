#pragma once
// LightProbes: a level's baked light probes, the asset the lightmap settings refer to. The probes
// form a tetrahedral mesh; its convex hull is closed by outer cells that extend each hull
// triangle outwards along per-probe hull normals. InterpolateLightProbes finds the cell that
// holds a position by walking from a starting cell and blends that cell's probes into 27
// spherical-harmonics coefficients (9 coefficients x RGB). Main thread only.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <vector>

class Renderer;

// The 27 coefficients of one probe.
struct LightProbeCoefficients
{
    static constexpr int kCount = 27;
    float sh[kCount] = {};

    DECLARE_SERIALIZE(LightProbeCoefficients)
};

// One cell of the mesh. An inner cell is a tetrahedron of four probes; an outer cell has three
// probes (a hull triangle) and a negative fourth index: -1 when it is solved with a cubic, any
// other negative value when it is solved with a quadratic.
struct LightProbeCell
{
    static constexpr int kCubicMarker = -1;
    static constexpr int kQuadraticMarker = -2;

    int indices[4] = {};
    // The neighbour across the face opposite probe i.
    int neighbors[4] = {-1, -1, -1, -1};
    // Inner cell: the first nine are a column-major 3x3 matrix M mapping a position relative to
    // probe 3 to the first three weights. Outer cell: all twelve are a column-major 3x4 matrix K
    // giving (A, B, C) = K * (x, y, z, 1).
    float matrix[12] = {};

    bool IsOuter() const { return indices[3] < 0; }

    DECLARE_SERIALIZE(LightProbeCell)
};

class LightProbes : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(LightProbes);

    LightProbes(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Checks the loaded data (Validate).
    void AfterLoad(AfterLoadMode mode) override;

    // The NamedObject fields, then "m_BakedPositions" and "m_HullNormals" (each a "vector" of
    // "Vector3f"), "m_BakedCoefficients" (a "vector" of "LightProbeCoefficients": "sh[0]" to
    // "sh[26]", floats) and "m_Cells" (a "vector" of "LightProbeCell": "index0" to "index3",
    // "neighbor0" to "neighbor3", ints, and "matrix0" to "matrix11", floats).
    DECLARE_OBJECT_SERIALIZE()

    // Takes the probe data and checks it (Validate).
    void SetData(std::vector<Vector3f> positions, std::vector<Vector3f> hullNormals,
                 std::vector<LightProbeCoefficients> coefficients, std::vector<LightProbeCell> cells);

    const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const std::vector<Vector3f>& GetHullNormals() const { return m_HullNormals; }
    const std::vector<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const std::vector<LightProbeCell>& GetCells() const { return m_Cells; }
    // The cells the interpolation may use: all of them when the data is consistent, none when
    // it is not.
    int GetCellCount() const { return m_Usable ? static_cast<int>(m_Cells.size()) : 0; }

    static void RegisterClass();

private:
    // The data is usable when every probe has a hull normal and coefficients and every cell's
    // probe indices name probes (the fourth may be negative). Otherwise an error is logged and
    // the interpolation sees no cells.
    void Validate();

    std::vector<Vector3f> m_BakedPositions;
    std::vector<Vector3f> m_HullNormals;
    std::vector<LightProbeCoefficients> m_BakedCoefficients;
    std::vector<LightProbeCell> m_Cells;
    bool m_Usable = true;
};

// The object when its class derives from LightProbes, else null.
LightProbes* CastToLightProbes(Object* object);

// The weights of a cell (the walk's step): an inner cell's barycentric coordinates; an outer
// cell's barycentric coordinates in the triangle moved out along the hull normals by t (w3 = 0),
// or (0, 0, 0, -1) when the position is behind the hull triangle. t is 0 for an inner cell.
Vector4f CalculateLightProbeCellWeights(const LightProbes& probes, int cellIndex, const Vector3f& position, float& t);

// The parameter t of an outer cell: the real root of t^3 + A t^2 + B t + C (cubic) or the root
// of A t^2 + B t + C (quadratic), for (A, B, C) = K * (position, 1).
float SolveLightProbeCubic(double a, double b, double c);
float SolveLightProbeQuadratic(float a, float b, float c);

// Blends the probes of the cell that holds position into coefficients (27 floats). The walk
// starts at cellIndex, else at the renderer's hint (when a renderer is given), else at cell 0;
// the found cell is stored back in cellIndex and the renderer's hint. With no cells: zeros,
// cellIndex -1 and zero weights. weights and t are those of the last cell evaluated.
void InterpolateLightProbes(const LightProbes& probes, const Vector3f& position, Renderer* renderer,
                            float* coefficients, int& cellIndex, Vector4f& weights, float& t);
