/*
 * Converts skeleton poses between local and global space, and copies, compares and blends them
 * node by node. The conversions rely on parents having lower indices than their children: a whole
 * pose needs one forward pass, while a single chain is followed through its parents. Operations on
 * two poses cover only the nodes both have and leave the rest of the destination as it was. The
 * weighted blend differs, since it rewrites every destination node. Masks are read by node index
 * and must reach as far as the nodes being processed.
 */
#include "Runtime/torvane/SkeletonPose.h"

#include "Runtime/torvane/Internal/PoseLanes.h"

#include <algorithm>
#include <cstring>

namespace torvane
{
using namespace lanes;
namespace skeleton_pose_local {}
using namespace skeleton_pose_local;

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide the four-lane ones.
namespace skeleton_pose_local
{
    // The node index is not checked here, so callers must pass one inside the skeleton. A stored
    // parent of 5 for node 3 gives -1, which makes node 3 a root.
    int32_t ParentOf(const SkeletonDefinition& skeleton, int32_t node)
    {
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        // A parent comes before its child; anything else would loop, so it counts as no parent.
        return parent >= 0 && parent < node ? parent : -1;
    }

    // Checking the starting node is enough for a whole chain, because ParentOf only ever leads to
    // lower indices.
    bool InPoses(const SkeletonDefinition& skeleton, const RigPose& a, const RigPose& b, int32_t node)
    {
        return node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count && static_cast<uint32_t>(node) < a.m_Count &&
               static_cast<uint32_t>(node) < b.m_Count;
    }

    // Recurses up to stopNode and computes on the way back, so each parent is ready before its
    // child. stopNode itself is recomputed, from a parent global that must already be current. In
    // the chain 0-1-2-3 with node 3 and stopNode 2, global 1 is read as it stands and 2 and 3 are
    // rewritten. A stopNode that is not on the chain makes the walk go on to the root.
    void GlobalChain(const SkeletonDefinition& skeleton, const xform* local, xform* global, int32_t node, int32_t stopNode, bool rotationsOnly)
    {
        const int32_t parent = ParentOf(skeleton, node);
        if (parent < 0)
        {
            // With rotationsOnly the translation and scale in global keep their old values, so
            // only q may be relied on afterwards.
            if (rotationsOnly)
                global[node].q = local[node].q;
            else
                global[node] = local[node];
            return;
        }
        if (node != stopNode)
            GlobalChain(skeleton, local, global, parent, stopNode, rotationsOnly);
        if (rotationsOnly)
            Store(global[node].q, NormalizeQuat(QuatMul(Load(global[parent].q), Load(local[node].q))));
        else
            Multiply(global[parent], local[node], global[node]);
    }

    // The inverse of GlobalChain. It only reads global, so it can walk upwards in a loop, but the
    // globals of the whole chain and of stopNode's parent must be current beforehand.
    void LocalChain(const SkeletonDefinition& skeleton, const xform* global, xform* local, int32_t node, int32_t stopNode, bool rotationsOnly)
    {
        for (;;)
        {
            const int32_t parent = ParentOf(skeleton, node);
            if (parent < 0)
            {
                if (rotationsOnly)
                    local[node].q = global[node].q;
                else
                    local[node] = global[node];
                return;
            }
            // The conjugate stands in for the inverse, which holds only while the parent's global
            // rotation has unit length.
            if (rotationsOnly)
                Store(local[node].q, NormalizeQuat(QuatMul(Conjugate(Load(global[parent].q)), Load(global[node].q))));
            else
                InverseMultiply(global[parent], global[node], local[node]);
            // Tested after the conversion, so stopNode's local transform is rewritten too.
            if (node == stopNode)
                return;
            node = parent;
        }
    }
}

RigPose* CreateRigPose(const SkeletonDefinition& skeleton, memory::Allocator& allocator)
{
    return CreateRigPose(skeleton.m_Count, allocator);
}

BoneMask* CreateBoneMask(uint32_t count, const BoneWeight* pairs, memory::Allocator& allocator)
{
    BoneMask* mask = NewRecord<BoneMask>(allocator, 4);
    if (mask == nullptr)
        return nullptr;
    BoneWeight* data = NewRecordArray<BoneWeight>(allocator, count, 4);
    if (count != 0 && data == nullptr)
    {
        DeleteRecord(mask, allocator);
        return nullptr;
    }
    // With null pairs the entries keep the defaults of a new array, index 0 and weight 0.
    if (data != nullptr && pairs != nullptr)
        std::memcpy(static_cast<void*>(data), pairs, sizeof(BoneWeight) * count);
    mask->m_Count = count;
    mask->m_Data.Set(data);
    return mask;
}

void DestroyBoneMask(BoneMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    DeleteRecord(mask->m_Data.Get(), allocator);
    DeleteRecord(mask, allocator);
}

// A linear search that returns the first match when identifiers repeat, and -1 when there is no
// match or no identifier array.
int32_t FindSkeletonNode(const SkeletonDefinition& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    for (uint32_t i = 0; ids != nullptr && i < skeleton.m_Count; ++i)
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void CopyRigPose(const RigPose& source, RigPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    // memmove allows source and destination to share storage.
    if (count != 0)
        std::memmove(static_cast<void*>(destination.m_X.Get()), source.m_X.Get(), sizeof(xform) * count);
}

// Scatters source node i to destination node indices[i]. Indices beyond the destination are
// skipped, and when two entries name the same node the later one wins. The index list needs no
// more entries than the smaller of count and the source's node count.
void CopyRigPoseToIndices(const RigPose& source, RigPose& destination, uint32_t count, const uint32_t* indices)
{
    const xform* s = source.m_X.Get();
    xform* d = destination.m_X.Get();
    count = std::min(count, source.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] < destination.m_Count)
            d[indices[i]] = s[i];
}

void CopyRigPoseMasked(const RigPose& source, RigPose& destination, const uint32_t* mask)
{
    const xform* s = source.m_X.Get();
    xform* d = destination.m_X.Get();
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    // Any one bit of kNodeMaskCopy is enough here, whereas the blending functions want all bits of
    // kNodeMaskBlend set.
    for (uint32_t i = 0; i < count; ++i)
        if ((mask[i] & kNodeMaskCopy) != 0)
            d[i] = s[i];
}

void ComputeGlobalPose(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global)
{
    const uint32_t count = std::min({skeleton.m_Count, local.m_Count, global.m_Count});
    if (count == 0)
        return;
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // Node 0 has no possible parent, so it is copied directly; the early return above keeps this
    // from touching an empty pose.
    g[0] = l[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, static_cast<int32_t>(i));
        if (parent < 0)
            g[i] = l[i];
        else
            Multiply(g[parent], l[i], g[i]);
    }
}

void ComputeGlobalChain(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global, int32_t node, int32_t stopNode)
{
    if (InPoses(skeleton, local, global, node))
        GlobalChain(skeleton, local.m_X.Get(), global.m_X.Get(), node, stopNode, false);
}

void ComputeGlobalChainRotations(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global, int32_t node, int32_t stopNode)
{
    if (InPoses(skeleton, local, global, node))
        GlobalChain(skeleton, local.m_X.Get(), global.m_X.Get(), node, stopNode, true);
}

void ComputeLocalChain(const SkeletonDefinition& skeleton, const RigPose& global, RigPose& local, int32_t node, int32_t stopNode)
{
    if (InPoses(skeleton, local, global, node))
        LocalChain(skeleton, global.m_X.Get(), local.m_X.Get(), node, stopNode, false);
}

void ComputeLocalChainRotations(const SkeletonDefinition& skeleton, const RigPose& global, RigPose& local, int32_t node, int32_t stopNode)
{
    if (InPoses(skeleton, local, global, node))
        LocalChain(skeleton, global.m_X.Get(), local.m_X.Get(), node, stopNode, true);
}

// Expresses a in the frame of b, node by node, in the same way LocalChain expresses a node
// relative to its parent.
void RelativeRigPose(RigPose& destination, const RigPose& a, const RigPose& b)
{
    const uint32_t count = std::min({destination.m_Count, a.m_Count, b.m_Count});
    const xform* pa = a.m_X.Get();
    const xform* pb = b.m_X.Get();
    xform* d = destination.m_X.Get();
    for (uint32_t i = 0; i < count; ++i)
        InverseMultiply(pb[i], pa[i], d[i]);
}

void LerpRigPoseMasked(RigPose& destination, const RigPose& source, float weight, const uint32_t* mask)
{
    // Written as a negated comparison so that a NaN weight also leaves the destination unchanged.
    if (!(weight > 0.0f))
        return;
    const uint32_t count = std::min(destination.m_Count, source.m_Count);
    const xform* s = source.m_X.Get();
    xform* d = destination.m_X.Get();
    // Full weight copies the nodes exactly, without the rounding of an interpolation; weights
    // above 1 are treated as 1.
    if (weight >= 1.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            if ((mask[i] & kNodeMaskBlend) == kNodeMaskBlend)
                d[i] = s[i];
        return;
    }
    LerpNodesMasked(d, count, weight, mask, kNodeMaskBlend, [&](uint32_t i, __m128& t, __m128& q, __m128& scale) {
        t = Load(s[i].t);
        q = Load(s[i].q);
        scale = Load(s[i].s);
    });
}

// Applies source as an offset on top of destination, in the destination node's own frame. Unlike
// LerpRigPoseMasked it does not cap the weight, so 2 exaggerates the offset.
void AddRigPoseMasked(RigPose& destination, const RigPose& source, float weight, const uint32_t* mask)
{
    if (!(weight > 0.0f))
        return;
    const uint32_t count = std::min(destination.m_Count, source.m_Count);
    const xform* s = source.m_X.Get();
    xform* d = destination.m_X.Get();
    const __m128 w = _mm_set1_ps(weight);
    const __m128 weightXyz = _mm_setr_ps(weight, weight, weight, 1.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        if ((mask[i] & kNodeMaskBlend) != kNodeMaskBlend)
            continue;
        xform weighted;
        Store(weighted.t, _mm_mul_ps(Load(s[i].t), w));
        // Scaling only x, y and z and then normalising multiplies the tangent of the half angle by
        // the weight. At weight 0.5 a 90 degree turn becomes about 53 degrees, not 45, while a
        // translation of 2 becomes 1 and a scale of 4 becomes 2.
        Store(weighted.q, NormalizeQuat(_mm_mul_ps(Load(s[i].q), weightXyz)));
        Store(weighted.s, Pow(Load(s[i].s), weight));
        // The copy keeps the left operand intact while the product is written to d[i].
        const xform base = d[i];
        Multiply(base, weighted, d[i]);
    }
}

void BlendRigPosesWeighted(RigPose& destination, const RigPose* const* poses, const float* weights, uint32_t count)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        total += weights[k];
    // Weight missing from a total of 1 goes to the identity rotation: 0.3 and 0.5 leave 0.2, while
    // a total of 1.2 leaves 0. With no poses the rest is 1 and every node becomes identity.
    const float rest = std::clamp(1.0f - total, 0.0f, 1.0f);
    const __m128 restW = _mm_setr_ps(0.0f, 0.0f, 0.0f, rest);
    xform* d = destination.m_X.Get();
    // The slots' arrays, counts and weights are read once rather than per node (the four-lane
    // stores could alias them as far as the compiler knows); more slots than the local lists
    // hold are read per node.
    const auto blendNodes = [&](auto xOf, auto countOf, auto weightOf) {
        for (uint32_t i = 0; i < destination.m_Count; ++i)
        {
            __m128 t = _mm_setzero_ps();
            __m128 q = _mm_setzero_ps();
            __m128 s = _mm_set1_ps(1.0f);
            for (uint32_t k = 0; k < count; ++k)
            {
                // Poses may have different node counts; one without node i adds nothing to it.
                if (i >= countOf(k))
                    continue;
                AccumulateWeighted(t, q, s, xOf(k)[i], weightOf(k));
            }
            // Stored only after all poses have been read for node i, so destination may itself be
            // one of the poses.
            Store(d[i].t, t);
            Store(d[i].q, _mm_add_ps(q, restW));
            Store(d[i].s, s);
        }
        // The summed quaternions are not of unit length until this pass, which therefore has to
        // follow the loop.
        NormalizeRotations(d, destination.m_Count);
    };
    constexpr uint32_t kListed = 16;
    // This bound protects the local arrays below: 16 poses still fit, 17 take the per-node path
    // with the same arithmetic.
    if (count > kListed)
    {
        blendNodes([&](uint32_t k) { return poses[k]->m_X.Get(); }, [&](uint32_t k) { return poses[k]->m_Count; }, [&](uint32_t k) { return weights[k]; });
        return;
    }
    const xform* listedX[kListed];
    uint32_t listedCount[kListed];
    float listedWeight[kListed];
    for (uint32_t k = 0; k < count; ++k)
    {
        listedX[k] = poses[k]->m_X.Get();
        listedCount[k] = poses[k]->m_Count;
        listedWeight[k] = weights[k];
    }
    blendNodes([&](uint32_t k) { return listedX[k]; }, [&](uint32_t k) { return listedCount[k]; }, [&](uint32_t k) { return listedWeight[k]; });
}
}
