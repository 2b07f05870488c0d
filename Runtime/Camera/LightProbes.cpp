/*
 * Blends baked light probe coefficients for a position in the scene. The probes are joined into
 * cells: inner ones with four probes, and outer ones that extend a hull triangle outwards along
 * its probes' normals. InterpolateLightProbes starts from a remembered cell, asks
 * CalculateLightProbeCellWeights for the position's weights, moves to a neighbour while a weight
 * is negative, and then sums the cell's coefficients by weight. It indexes the probe arrays
 * without checking, so it relies on data that Validate accepted after loading or SetData.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
    Object* ProduceLightProbes(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(LightProbes), alignof(LightProbes), label, 0, __FILE__, __LINE__);
        // A failed allocation is reported as null, before any constructor runs.
        if (memory == nullptr)
            return nullptr;
        return new (memory) LightProbes(label, mode);
    }

    // Field names of the fixed-size members: "sh[0]" .. "sh[26]", "index0" .., "matrix0" ...
    struct LightProbeFieldNames
    {
        std::string sh[LightProbeCoefficients::kCount];
        std::string indices[4];
        std::string neighbors[4];
        std::string matrix[12];

        LightProbeFieldNames()
        {
            for (int i = 0; i < LightProbeCoefficients::kCount; ++i)
                sh[i] = "sh[" + std::to_string(i) + "]";
            for (int i = 0; i < 4; ++i)
            {
                indices[i] = "index" + std::to_string(i);
                neighbors[i] = "neighbor" + std::to_string(i);
            }
            for (int i = 0; i < 12; ++i)
                matrix[i] = "matrix" + std::to_string(i);
        }
    };

    const LightProbeFieldNames& GetLightProbeFieldNames()
    {
        // Built once on the first call and kept for the rest of the run, so the c_str pointers
        // handed to the transfers stay valid.
        static const LightProbeFieldNames names;
        return names;
    }

    bool IsLightProbeCellIndex(int index, int count) { return index >= 0 && index < count; }

    // Barycentric coordinates of p in the triangle (a, b, c), computed in the coordinate plane
    // that drops the largest component of the triangle's normal.
    Vector4f LightProbeTriangleWeights(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
    {
        // Dropping the largest component of the normal keeps the flattened triangle from
        // collapsing to a line: one lying in the plane y = 0 has its normal along y, so x and z
        // are kept.
        const Vector3f n = Cross(b - a, c - a);
        const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
        // The two kept axes.
        int u, v;
        if (nx >= ny && nx >= nz)
            u = 1, v = 2;
        else if (ny >= nx && ny >= nz)
            u = 0, v = 2;
        else
            u = 0, v = 1;
        // Twice the signed area of the triangle (from, to1, to2) in the two kept axes.
        auto cross2 = [u, v](const Vector3f& from, const Vector3f& to1, const Vector3f& to2) {
            const float x1 = to1[u] - from[u], y1 = to1[v] - from[v];
            const float x2 = to2[u] - from[u], y2 = to2[v] - from[v];
            return x1 * y2 - y1 * x2;
        };
        // Dividing by the whole triangle's signed area cancels its winding, so weights inside are
        // positive either way. For a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.25,0) the area is
        // 1 and the weights are 0.5, 0.25 and 0.25. The fourth weight is 0, which passes the
        // walk's sign test.
        const float area = cross2(a, b, c);
        const float w0 = cross2(p, b, c) / area;
        const float w1 = cross2(p, c, a) / area;
        return Vector4f(w0, w1, 1.0f - w0 - w1, 0.0f);
    }

    // The neighbour to move to: across the face opposite the smallest weight, ties going to the
    // later weight.
    int SmallestLightProbeWeight(const Vector4f& w)
    {
        if (w.x < w.y && w.x < w.z && w.x < w.w)
            return 0;
        if (w.y < w.z && w.y < w.w)
            return 1;
        if (w.z < w.w)
            return 2;
        return 3;
    }
}

template<class TransferFunction>
void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    const LightProbeFieldNames& names = GetLightProbeFieldNames();
    // Each coefficient is transferred as a separate named field, so both the names and the order
    // are part of the stored form.
    for (int i = 0; i < kCount; ++i)
        transfer.Transfer(sh[i], names.sh[i].c_str());
}

template<class TransferFunction>
void LightProbeCell::Transfer(TransferFunction& transfer)
{
    const LightProbeFieldNames& names = GetLightProbeFieldNames();
    // All indices come first, then all neighbours, then the matrix; interleaving them would change
    // the stored order.
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], names.indices[i].c_str());
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], names.neighbors[i].c_str());
    for (int i = 0; i < 12; ++i)
        transfer.Transfer(matrix[i], names.matrix[i].c_str());
}

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "m_BakedPositions");
    transfer.Transfer(m_HullNormals, "m_HullNormals");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Transfer(m_Cells, "m_Cells");
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

void LightProbes::AfterLoad(AfterLoadMode mode)
{
    // The base part and the fields are in place by now, so Validate can use the object's name in
    // its message.
    NamedObject::AfterLoad(mode);
    Validate();
}

// Takes the arrays by value and moves them in, then validates again, because the earlier verdict
// says nothing about the new data.
void LightProbes::SetData(std::vector<Vector3f> positions, std::vector<Vector3f> hullNormals,
                          std::vector<LightProbeCoefficients> coefficients, std::vector<LightProbeCell> cells)
{
    m_BakedPositions = std::move(positions);
    m_HullNormals = std::move(hullNormals);
    m_BakedCoefficients = std::move(coefficients);
    m_Cells = std::move(cells);
    Validate();
}

// Stops at the first problem, reports it once and marks the probes unusable; the data itself is
// kept.
void LightProbes::Validate()
{
    const size_t probeCount = m_BakedPositions.size();
    std::string problem;
    // Equal sizes let one probe index serve positions, normals and coefficients alike, so the cell
    // check below needs a single limit.
    if (m_HullNormals.size() != probeCount || m_BakedCoefficients.size() != probeCount)
        problem = "the probes' positions, hull normals and coefficients differ in number";
    const int probes = static_cast<int>(probeCount);
    for (size_t i = 0; problem.empty() && i < m_Cells.size(); ++i)
    {
        const LightProbeCell& cell = m_Cells[i];
        // The fourth index has no lower limit because outer cells keep a marker there, such as
        // kCubicMarker, instead of a probe. Neighbours are not checked here; the walk tests each
        // one before using it.
        const bool inRange = IsLightProbeCellIndex(cell.indices[0], probes) && IsLightProbeCellIndex(cell.indices[1], probes)
            && IsLightProbeCellIndex(cell.indices[2], probes) && cell.indices[3] < probes;
        if (!inRange)
            problem = "cell " + std::to_string(i) + " names a probe that does not exist";
    }
    m_Usable = problem.empty();
    if (!m_Usable)
        ErrorStringObject((std::string("Light probes \"") + GetName() + "\" are not used: " + problem + ".").c_str(), GetInstanceID());
}

void LightProbes::RegisterClass()
{
    // The base class must be registered before a class that names it as its parent.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "LightProbes", sizeof(LightProbes), &ProduceLightProbes, false);
}

LightProbes* CastToLightProbes(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(LightProbes)) ? static_cast<LightProbes*>(object) : nullptr;
}

// Returns one real root of t³ + a·t² + b·t + c. Substituting t = y - a/3 removes the square term
// and leaves y³ + 3q·y + 2r = 0; the sign of d then tells whether the cube root form applies or
// there are three distinct real roots.
float SolveLightProbeCubic(double a, double b, double c)
{
    const double q = b / 3.0 - a * a / 9.0;
    const double r = a * a * a / 27.0 - a * b / 6.0 + c / 2.0;
    const double d = q * q * q + r * r;
    if (d >= 0.0)
    {
        const double s = std::cbrt(std::sqrt(d) - r);
        // With s = 0 (q = 0, r >= 0) the term -q/s has no value; its limit is the other cube root.
        if (s == 0.0)
            return static_cast<float>(std::cbrt(-r - std::sqrt(d)) - a / 3.0);
        return static_cast<float>(s - q / s - a / 3.0);
    }
    // The clamp keeps rounding from pushing the value outside -1..1, where acos gives NaN. This
    // branch returns the largest root: a = -6, b = 11, c = -6 has roots 1, 2 and 3; q is -1/3, r
    // is 0, the cosine is 0, and the result is 1 + 2 = 3.
    const double cosine = std::clamp(-r / std::sqrt(-q * q * q), -1.0, 1.0);
    return static_cast<float>(2.0 * std::sqrt(-q) * std::cos(std::acos(cosine) / 3.0) - a / 3.0);
}

float SolveLightProbeQuadratic(float a, float b, float c)
{
    constexpr float kSmall = 1e-5f;
    // With a this small the equation is treated as linear, b·t + c = 0, which avoids dividing by
    // almost zero.
    if (std::fabs(a) < kSmall)
        return std::fabs(b) > kSmall ? -c / b : b;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return b;
    // For positive a this is the larger root: a = 1, b = -3, c = 2 gives (1 + 3) / 2 = 2.
    return (std::sqrt(discriminant) - b) / (2.0f * a);
}

// The weights sum to 1, except for the (0, 0, 0, -1) result that sends the walk inwards. cellIndex
// must be valid; t stays 0 unless an outer cell solves for it.
Vector4f CalculateLightProbeCellWeights(const LightProbes& probes, int cellIndex, const Vector3f& position, float& t)
{
    const LightProbeCell& cell = probes.GetCells()[cellIndex];
    const std::vector<Vector3f>& positions = probes.GetPositions();
    const float* m = cell.matrix;
    t = 0.0f;
    if (!cell.IsOuter())
    {
        // The matrix, stored column by column, turns the offset from the fourth probe into the
        // first three weights. At that probe the offset is zero and the weights are (0, 0, 0, 1).
        const Vector3f d = position - positions[cell.indices[3]];
        const float w0 = m[0] * d.x + m[3] * d.y + m[6] * d.z;
        const float w1 = m[1] * d.x + m[4] * d.y + m[7] * d.z;
        const float w2 = m[2] * d.x + m[5] * d.y + m[8] * d.z;
        return Vector4f(w0, w1, w2, 1.0f - w0 - w1 - w2);
    }

    const Vector3f& p0 = positions[cell.indices[0]];
    const Vector3f& p1 = positions[cell.indices[1]];
    const Vector3f& p2 = positions[cell.indices[2]];
    // The position lies on the inner side of the hull triangle, so this outer cell cannot hold it.
    // The only negative weight is the fourth, which makes the walk take the fourth neighbour.
    if (Dot(position - p0, Cross(p1 - p0, p2 - p0)) < 0.0f)
        return Vector4f(0.0f, 0.0f, 0.0f, -1.0f);

    // The matrix gives the coefficients of the polynomial in t, the distance factor by which the
    // triangle's corners are pushed along their hull normals.
    const float a = m[0] * position.x + m[3] * position.y + m[6] * position.z + m[9];
    const float b = m[1] * position.x + m[4] * position.y + m[7] * position.z + m[10];
    const float c = m[2] * position.x + m[5] * position.y + m[8] * position.z + m[11];
    t = cell.indices[3] == LightProbeCell::kCubicMarker ? SolveLightProbeCubic(a, b, c) : SolveLightProbeQuadratic(a, b, c);

    const std::vector<Vector3f>& normals = probes.GetHullNormals();
    // Weights are taken in the pushed-out triangle, not the hull triangle itself, so they follow
    // the spreading normals.
    return LightProbeTriangleWeights(p0 + normals[cell.indices[0]] * t, p1 + normals[cell.indices[1]] * t,
                                     p2 + normals[cell.indices[2]] * t, position);
}

void InterpolateLightProbes(const LightProbes& probes, const Vector3f& position, Renderer* renderer,
                            float* coefficients, int& cellIndex, Vector4f& weights, float& t)
{
    // Cleared first so that an early return leaves black coefficients and not the caller's old
    // values.
    std::fill(coefficients, coefficients + LightProbeCoefficients::kCount, 0.0f);
    weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    t = 0.0f;
    const int count = probes.GetCellCount();
    if (count == 0)
    {
        cellIndex = -1;
        return;
    }

    // The caller's cell is tried first, then the renderer's remembered one, then cell 0. A start
    // near the position shortens the walk.
    int cell = cellIndex;
    if (!IsLightProbeCellIndex(cell, count) && renderer != nullptr)
        cell = renderer->LightProbeSearchHint();
    if (!IsLightProbeCellIndex(cell, count))
        cell = 0;

    // Mesh data built properly lets the walk end well before the bound; at the bound the last
    // cell evaluated is blended as it is.
    for (int step = 0; step < count; ++step)
    {
        weights = CalculateLightProbeCellWeights(probes, cell, position, t);
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            break;
        // Leaves before moving on, so that cell and weights still belong together when they are
        // blended below.
        if (step + 1 == count)
            break;
        cell = probes.GetCells()[cell].neighbors[SmallestLightProbeWeight(weights)];
        // The walk has left the mesh: the coefficients stay zero, and neither cellIndex nor the
        // renderer's hint changes.
        if (!IsLightProbeCellIndex(cell, count))
            return;
    }

    cellIndex = cell;
    // Remembered so that the renderer's next lookup can start here.
    if (renderer != nullptr)
        renderer->LightProbeSearchHint() = cell;
    const LightProbeCell& found = probes.GetCells()[cell];
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // An outer cell's fourth index is a marker and must not be used to read a probe.
    const int blended = found.IsOuter() ? 3 : 4;
    for (int i = 0; i < blended; ++i)
    {
        const float* source = probes.GetCoefficients()[found.indices[i]].sh;
        // Weights 0.5, 0.25 and 0.25 on values 2, 4 and 8 add up to 1 + 1 + 2 = 4.
        for (int k = 0; k < LightProbeCoefficients::kCount; ++k)
            coefficients[k] += w[i] * source[k];
    }
}

// The lightmap settings' typed reference to the probes (declared in LightmapSettings.h): here,
// where the probes class is known, so the reference is cast with the class's own check.
LightProbes* LightmapSettings::GetLightProbes() const
{
    Object* object = m_LightProbes.Get();
    return object != nullptr && object->IsDerivedFrom(ClassID(LightProbes)) ? static_cast<LightProbes*>(object) : nullptr;
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = PPtr<Object>(probes);
}
