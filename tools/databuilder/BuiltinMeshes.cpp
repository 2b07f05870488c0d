/*
 * Builds the primitive shapes in plain arrays and hands them to a Mesh. BuildPrimitiveMesh picks a
 * shape by name, a generator fills a fresh Geometry, and one common ending passes the arrays on.
 * Sphere, capsule and cylinder differ only in the outline given to Lathe. The generators add one
 * texture coordinate per position and wind their triangles to face outward, which matters because
 * the normals are computed from the finished triangles.
 */
#include "tools/databuilder/BuiltinMeshes.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> triangles;
};

void Cube(Geometry& g)
{
    // Per face: normal axis, the two axes spanning it.
    const Vector3f normals[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (const Vector3f& n : normals)
    {
        // u and v so that (u, v, n) is right-handed: cross(u, v) = n.
        const Vector3f u = std::fabs(n.y) > 0.5f ? Vector3f(n.y, 0, 0) : Vector3f(-n.z, 0, n.x);
        const Vector3f v = Cross(n, u);
        // Each face adds four corners of its own, 24 in all, so its indices count from here and
        // every face spans the full texture.
        const uint32_t base = uint32_t(g.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            g.positions.push_back(n * 0.5f + u * (0.5f * c[0]) + v * (0.5f * c[1]));
            g.uv.push_back(Vector2f((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f));
        }
        // Counter-clockwise seen from outside.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            g.triangles.push_back(base + i);
    }
}

void Plane(Geometry& g)
{
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
        {
            g.positions.push_back(Vector3f(float(x) - 5.0f, 0, float(z) - 5.0f));
            g.uv.push_back(Vector2f(float(x) / cells, float(z) / cells));
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            // Rows are 11 vertices apart: for x = 2 and z = 1 the corners are a = 13, b = 14, c =
            // 24 and d = 25.
            const uint32_t a = uint32_t(z * (cells + 1) + x), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
            // Facing +y: counter-clockwise seen from above.
            for (uint32_t i : {a, c, d, a, d, b})
                g.triangles.push_back(i);
        }
}

// Turns the profile (radius, height), bottom to top, around the y axis in 24 steps.
void Lathe(Geometry& g, const std::vector<std::pair<float, float>>& profile)
{
    // A ring has 25 vertices, the last in the place of the first, so that the texture coordinate
    // reaches 1 at the seam instead of falling back to 0. The profile needs at least two points,
    // since v divides by rings - 1.
    const int steps = 24;
    const int rings = int(profile.size());
    for (int j = 0; j < rings; ++j)
        for (int s = 0; s <= steps; ++s)
        {
            const float angle = 2.0f * float(M_PI) * float(s) / steps;
            g.positions.push_back(Vector3f(profile[j].first * std::cos(angle), profile[j].second, profile[j].first * std::sin(angle)));
            g.uv.push_back(Vector2f(float(s) / steps, float(j) / float(rings - 1)));
        }
    for (int j = 0; j + 1 < rings; ++j)
        for (int s = 0; s < steps; ++s)
        {
            const uint32_t a = uint32_t(j * (steps + 1) + s), b = a + 1, c = a + uint32_t(steps + 1), d = c + 1;
            for (uint32_t i : {a, c, d, a, d, b})
                g.triangles.push_back(i);
        }
}

// With offset 0 the equator is one point and the outline has 17. With 0.5 it becomes two, (0.5,
// -0.5) and (0.5, 0.5), and the 18 points run from height -1 to 1.
std::vector<std::pair<float, float>> Hemispheres(float centreOffset)
{
    std::vector<std::pair<float, float>> profile;
    const int half = 8;
    for (int k = -half; k <= half; ++k)
    {
        const float angle = float(M_PI) * 0.5f * float(k) / half;
        const float offset = k < 0 ? -centreOffset : k > 0 ? centreOffset : 0.0f;
        profile.push_back({0.5f * std::cos(angle), 0.5f * std::sin(angle) + offset});
        if (k == 0 && centreOffset != 0.0f)
        {
            profile.back().second = -centreOffset;
            profile.push_back({0.5f, centreOffset});
        }
    }
    // The cosine of a rounded quarter turn is not exactly 0, so the poles are put on the axis by
    // hand.
    profile.front().first = 0.0f;
    profile.back().first = 0.0f;
    return profile;
}

bool Is(const char* name, const char* a, const char* b)
{
    return std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0;
}
} // namespace

namespace DataBuilder
{
    bool BuildPrimitiveMesh(Mesh& mesh, const char* name)
    {
        // The cylinder's rim points are listed twice so that its caps and wall share no vertices
        // there.
        Geometry g;
        if (std::strcmp(name, "Cube.fbx") == 0)
            Cube(g);
        else if (Is(name, "Plane.fbx", "New-Plane.fbx"))
            Plane(g);
        else if (Is(name, "Sphere.fbx", "New-Sphere.fbx"))
            Lathe(g, Hemispheres(0.0f));
        else if (Is(name, "Capsule.fbx", "New-Capsule.fbx"))
            Lathe(g, Hemispheres(0.5f));
        else if (Is(name, "Cylinder.fbx", "New-Cylinder.fbx"))
            Lathe(g, {{0, -1}, {0.5f, -1}, {0.5f, -1}, {0.5f, 1}, {0.5f, 1}, {0, 1}});
        else
            return false;
        mesh.SetVertices(g.positions.data(), uint32_t(g.positions.size()));
        mesh.SetUV(0, g.uv.data(), uint32_t(g.uv.size()));
        if (!mesh.SetIndicesComplex(g.triangles.data(), uint32_t(g.triangles.size()), 0, kMeshTopologyTriangles, 0))
            return false;
        // Normals need both positions and triangles, so this follows the two uploads.
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
        return true;
    }
}
