// The animation library's skeleton pose operations over 64-node skeletons, per node:
// BlendRigPosesWeighted of four poses, LerpRigPoseMasked at weight 0.4 over a full mask and
// ComputeGlobalPose, each against a plain hand-written scalar loop of the same formulas (single
// precision, the same power function) in the same run. Goal <= 1.5x each.
#include "Runtime/torvane/SkeletonPose.h"
#include "bench/SideBySideCases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using torvane::float4;
using torvane::xform;

constexpr int kNodes = 64;
constexpr int kPoses = 4;

// Poses and a skeleton that own their storage.
struct Scene
{
    Scene()
    {
        // A small linear congruential generator with a fixed start, so each run gets the same
        // skeleton and poses.
        uint32_t state = 7;
        const auto next = [&state](float lo, float hi) {
            state = state * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly; dividing by 2^24 gives a
            // fraction from 0 up to but not including 1.
            return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
        };
        // Node 0 is the root with parent -1. Any other node draws a parent below its own index:
        // node 1 gets 0, node 5 gets 0 to 4. ScalarGlobal depends on parents coming first.
        for (int i = 0; i < kNodes; ++i)
            nodes.push_back({i == 0 ? -1 : static_cast<int32_t>(next(0, static_cast<float>(i) - 0.01f)), -1});
        ids.assign(kNodes, 0);
        skeleton.m_Count = kNodes;
        // Set is given the vector's buffer, so the vector is filled before this and must not be
        // resized afterwards.
        skeleton.m_Node.Set(nodes.data());
        skeleton.m_ID.Set(ids.data());
        for (auto& pose : x)
        {
            pose.resize(kNodes);
            for (xform& t : pose)
            {
                float4 q = {next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1)};
                const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                // Rotations are scaled to unit length, and scales stay between 0.5 and 2, since
                // the power functions need positive bases. Braced lists evaluate left to right, so
                // the random numbers land in the same fields with any compiler.
                t = {{next(-1, 1), next(-1, 1), next(-1, 1), 0}, {q.x / l, q.y / l, q.z / l, q.w / l}, {next(0.5f, 2), next(0.5f, 2), next(0.5f, 2), 1}};
            }
        }
        for (int k = 0; k < kPoses + 2; ++k)
        {
            poses[k].m_Count = kNodes;
            poses[k].m_X.Set(x[k].data());
        }
        // Each node is selected, so the masked lerp skips none and both sides do the full work.
        mask.assign(kNodes, torvane::kNodeMaskBlend);
    }

    std::vector<torvane::SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    torvane::SkeletonDefinition skeleton;
    std::vector<xform> x[kPoses + 2];   // kPoses sources, then a destination and a spare
    torvane::RigPose poses[kPoses + 2];
    std::vector<uint32_t> mask;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// They add up to 0.9 on purpose for the formulas' sake: the missing 0.1 exercises the share that
// ScalarBlend gives to the identity rotation.
const float kWeights[kPoses] = {0.3f, 0.25f, 0.2f, 0.15f};

// ---- The plain scalar loops ----------------------------------------------------------------

float4 QuatMul(const float4& a, const float4& b)
{
    // The Hamilton product; as a rotation it applies b first, then a.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float4 Normalize(const float4& q)
{
    const float l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that NaN also ends up here, along with lengths too small
    // to divide by. Both give the identity rotation.
    if (!(l2 > 1e-24f))
        return {0, 0, 0, 1};
    const float r = 1.0f / std::sqrt(l2);
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}

// Blends count poses node by node: translations as a weighted sum, rotations as a normalised
// weighted sum, scales as a product of powers. Weight missing from 1 pulls towards zero
// translation, identity rotation and scale 1.
void ScalarBlend(xform* d, const xform* const* p, const float* w, int count)
{
    float total = 0;
    for (int k = 0; k < count; ++k)
        total += w[k];
    // For the weights above this is 1 - 0.9 = 0.1. Weights that add up to more than 1 give 0, not
    // a negative share.
    const float rest = std::clamp(1.0f - total, 0.0f, 1.0f);
    for (int i = 0; i < kNodes; ++i)
    {
        // Scale starts at 1 because it is multiplied up; the other two are sums and start at 0.
        float4 t = {0, 0, 0, 0}, q = {0, 0, 0, 0}, s = {1, 1, 1, 1};
        for (int k = 0; k < count; ++k)
        {
            const xform& x = p[k][i];
            t = {t.x + w[k] * x.t.x, t.y + w[k] * x.t.y, t.z + w[k] * x.t.z, t.w + w[k] * x.t.w};
            // q and -q are the same rotation, so a source pointing away from the sum so far is
            // added negated; otherwise the two would partly cancel. For the first source the dot
            // product is 0 and the weight keeps its sign.
            const float sign = q.x * x.q.x + q.y * x.q.y + q.z * x.q.z + q.w * x.q.w < 0 ? -w[k] : w[k];
            q = {q.x + sign * x.q.x, q.y + sign * x.q.y, q.z + sign * x.q.z, q.w + sign * x.q.w};
            // A scale of 2 at weight 0.3 contributes a factor of 2^0.3, about 1.23.
            s = {s.x * std::pow(x.s.x, w[k]), s.y * std::pow(x.s.y, w[k]), s.z * std::pow(x.s.z, w[k]), s.w * std::pow(x.s.w, w[k])};
        }
        // Adds the identity quaternion (0, 0, 0, 1) times the missing weight.
        q.w += rest;
        d[i] = {t, Normalize(q), s};
    }
}

// Works in place: d is both the starting pose and the result, so a repeated call continues from
// the last one's output.
void ScalarLerp(xform* d, const xform* s, float w, const uint32_t* mask)
{
    for (int i = 0; i < kNodes; ++i)
    {
        // All bits of the blend mask must be set; otherwise the node in d stays as it was.
        if ((mask[i] & torvane::kNodeMaskBlend) != torvane::kNodeMaskBlend)
            continue;
        xform& x = d[i];
        const xform& y = s[i];
        x.t = {x.t.x + (y.t.x - x.t.x) * w, x.t.y + (y.t.y - x.t.y) * w, x.t.z + (y.t.z - x.t.z) * w, x.t.w + (y.t.w - x.t.w) * w};
        // Flips y's rotation onto the same side as x's, so that the blend takes the shorter way
        // round.
        const float sign = x.q.x * y.q.x + x.q.y * y.q.y + x.q.z * y.q.z + x.q.w * y.q.w < 0 ? -1.0f : 1.0f;
        x.q = Normalize({x.q.x + (sign * y.q.x - x.q.x) * w, x.q.y + (sign * y.q.y - x.q.y) * w, x.q.z + (sign * y.q.z - x.q.z) * w,
                         x.q.w + (sign * y.q.w - x.q.w) * w});
        // Interpolates scale geometrically: from 1 to 2 at weight 0.4 gives 2^0.4, about 1.32,
        // where a linear blend would give 1.4.
        x.s = {std::pow(x.s.x, 1 - w) * std::pow(y.s.x, w), std::pow(x.s.y, 1 - w) * std::pow(y.s.y, w), std::pow(x.s.z, 1 - w) * std::pow(y.s.z, w),
               std::pow(x.s.w, 1 - w) * std::pow(y.s.w, w)};
    }
}

void ScalarGlobal(const torvane::SkeletonNode* nodes, const xform* l, xform* g)
{
    // The root has no parent, so its local pose is already global; the loop starts at 1 because
    // index -1 must not be read.
    g[0] = l[0];
    for (int i = 1; i < kNodes; ++i)
    {
        // Already final, because each parent has a lower index than its child. g must not overlap
        // l, or later nodes could read overwritten input.
        const xform& a = g[nodes[i].m_ParentId];
        const xform& b = l[i];
        const float4 v = {a.s.x * b.t.x, a.s.y * b.t.y, a.s.z * b.t.z, 0};
        // Rotates the child's scaled offset by the parent as q v q*. The conjugate serves as the
        // inverse only because the rotations have unit length.
        const float4 r = QuatMul(QuatMul(a.q, v), {-a.q.x, -a.q.y, -a.q.z, a.q.w});
        g[i] = {{a.t.x + r.x, a.t.y + r.y, a.t.z + r.z, 0}, QuatMul(a.q, b.q), {a.s.x * b.s.x, a.s.y * b.s.y, a.s.z * b.s.z, a.s.w * b.s.w}};
    }
}

// ---- Benchmarks -----------------------------------------------------------------------------

void BM_BlendRigPosesWeighted(benchmark::State& state)
{
    Scene& scene = TheScene();
    const torvane::RigPose* sources[kPoses] = {&scene.poses[0], &scene.poses[1], &scene.poses[2], &scene.poses[3]};
    for (auto _ : state)
    {
        // The result goes to pose 4, which is not a source, so each iteration blends the same
        // inputs.
        torvane::BlendRigPosesWeighted(scene.poses[kPoses], sources, kWeights, kPoses);
        benchmark::ClobberMemory();
    }
    // Counts nodes, not calls, so the reported rate is per node.
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_ScalarBlend(benchmark::State& state)
{
    Scene& scene = TheScene();
    const xform* sources[kPoses] = {scene.x[0].data(), scene.x[1].data(), scene.x[2].data(), scene.x[3].data()};
    for (auto _ : state)
    {
        ScalarBlend(scene.x[kPoses].data(), sources, kWeights, kPoses);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_LerpRigPoseMasked(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The lerp overwrites its destination, so it is restored from pose 0 each time, off the
        // clock. Without this, translations would be 0.4 of the way to pose 1 after one iteration
        // and 0.64 after two.
        std::copy(scene.x[0].begin(), scene.x[0].end(), scene.x[kPoses + 1].begin());
        state.ResumeTiming();
        torvane::LerpRigPoseMasked(scene.poses[kPoses + 1], scene.poses[1], 0.4f, scene.mask.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_ScalarLerp(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The same reset as on the library side, so both sides start from pose 0 and pay the same
        // pause overhead.
        std::copy(scene.x[0].begin(), scene.x[0].end(), scene.x[kPoses + 1].begin());
        state.ResumeTiming();
        ScalarLerp(scene.x[kPoses + 1].data(), scene.x[1].data(), 0.4f, scene.mask.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_ComputeGlobalPose(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        torvane::ComputeGlobalPose(scene.skeleton, scene.poses[0], scene.poses[kPoses]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_ScalarGlobal(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        // Reads pose 0 and writes pose 4, as the library side does. Pose 4 is output only, so the
        // benchmarks can share it.
        ScalarGlobal(scene.nodes.data(), scene.x[0].data(), scene.x[kPoses].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
}

BENCHMARK(BM_BlendRigPosesWeighted)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScalarBlend)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LerpRigPoseMasked)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScalarLerp)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ComputeGlobalPose)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScalarGlobal)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then each pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    std::printf("\n64 nodes, side by side (ns CPU per node, median of the rounds' ratios [97%% interval]):\n");
    // Each row pairs a library call with the scalar loop of the same formulas; a new operation
    // needs both functions and a row here.
    const struct
    {
        const char* heading;
        Case library, scalar;
    } pairs[] = {
        {"BlendRigPosesWeighted, 4 poses", {"library", &BM_BlendRigPosesWeighted}, {"scalar loop", &BM_ScalarBlend}},
        {"LerpRigPoseMasked, weight 0.4", {"library", &BM_LerpRigPoseMasked}, {"scalar loop", &BM_ScalarLerp}},
        {"ComputeGlobalPose", {"library", &BM_ComputeGlobalPose}, {"scalar loop", &BM_ScalarGlobal}},
    };
    for (const auto& pair : pairs)
        SideBySide::CompareCases(pair.heading, pair.library, pair.scalar, SideBySide::Goal::kAtMost, 1.5, SideBySide::kCaseCPU, "ns CPU", kNodes);
    benchmark::Shutdown();
    return 0;
}
