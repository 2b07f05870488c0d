// Seeds of fuzz_compressed_mesh: meshes compressed at each level by the compressed mesh itself
// (positions only; every channel; skinned; both texture coordinate sets), and rotation curves
// compressed by their own writer (finite slopes; a NaN in-slope, which stores out-slopes too).
#include "tests/Fuzz/CompressedMeshFuzzInput.h"

#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// Builds small, deterministic inputs and hands each one to the callback under its own name. The
// first loop nest fills a mesh, compresses it at one level and serializes the result; the second
// does the same for a four-key rotation curve. No state passes between seeds, because source and
// compressed objects are made anew on each pass.
void CompressedMeshSeeds(const std::function<void(const std::string&, const std::vector<uint8_t>&)>& seed)
{
    for (int level = 1; level <= 3; ++level)
    {
        for (int shape = 0; shape < 4; ++shape)
        {
            MeshArrays mesh;
            // Gives 6, 11, 16 and 21 vertices for shapes 0 to 3.
            const int n = 6 + shape * 5;
            for (int i = 0; i < n; ++i)
            {
                const float a = 0.7f * float(i);
                mesh.vertices.push_back(Vector3f(std::cos(a) * 3.0f, float(i) * 0.25f, std::sin(a)));
                if (shape >= 1)
                {
                    mesh.normals.push_back(Vector3f(std::cos(a), 0.0f, std::sin(a)));
                    // The tangent is perpendicular to the normal, and its w alternates so both
                    // signs occur.
                    mesh.tangents.push_back({-std::sin(a), 0.0f, std::cos(a), i % 2 ? 1.0f : -1.0f});
                    mesh.uv0.push_back(Vector2f(float(i) / float(n), 0.5f));
                    // Red wraps past 255: i = 13 gives 260, stored as 4.
                    mesh.colors.push_back(ColorRGBA32(uint8_t(i * 20), 128, 0, 255));
                }
                if (shape == 2)
                {
                    // The weights add up to 1 for odd and even i, with the last 0.2 moving between
                    // slots three and four. The first bone can repeat a later one: i = 1 gives
                    // bones 1, 1, 2, 3.
                    BoneInfluence influence = {{0.5f, 0.3f, 0.2f * float(i % 2), 0.2f * float(1 - i % 2)}, {i % 3, 1, 2, 3}};
                    mesh.skin.push_back(influence);
                }
                if (shape == 3)
                    mesh.uv1.push_back(Vector2f(0.25f, float(i) / float(n)));
            }
            // Overlapping triangles, n - 2 in all; the bound keeps the largest index at n - 1.
            for (int i = 0; i + 2 < n; ++i)
                mesh.indices.insert(mesh.indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
            CompressedMesh compressed;
            compressed.Compress(mesh, level);
            seed("mesh-level" + std::to_string(level) + "-shape" + std::to_string(shape), CompressedMeshFuzz::Write(uint8_t(level), compressed));
        }
    }

    for (int withNaN = 0; withNaN < 2; ++withNaN)
    {
        QuaternionCurve curve;
        const float times[] = {0.0f, 0.5f, 1.25f, 2.0f};
        for (float time : times)
        {
            AnimationCurveQuat::KeyframeType key;
            key.time = time;
            key.value = Normalize(Quaternionf(time, 0.5f, -0.25f, 1.0f));
            // The NaN sits in y alone, on all four keys.
            key.inSlope = Quaternionf(0.5f, withNaN ? std::numeric_limits<float>::quiet_NaN() : 0.25f, 0.0f, -1.0f);
            key.outSlope = Quaternionf(1.0f, 0.0f, 0.5f, 0.0f);
            curve.curve.GetKeysForEditing().push_back(key);
        }
        curve.path = "Root/Arm";
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve);
        seed(withNaN ? "curve-nan-slope" : "curve", CompressedMeshFuzz::Write(0, compressed));
    }
}
