#pragma once
// Operations on skeleton poses: one xform per node, local (relative to the node's parent) or
// global (relative to the skeleton's root space). Copies, local/global conversions of a whole
// skeleton or of a chain of nodes, relative poses, and the three layer blends (masked override,
// masked additive, weighted sum). Four-lane arithmetic; nothing allocates but the create
// functions. Node indices outside a pose or skeleton are skipped.
#include "Runtime/torvane/Records.h"

namespace torvane
{
    // Node mask words, one per node: bit 24 selects a node for copying, bits 24 and 25 together
    // for blending.
    inline constexpr uint32_t kNodeMaskCopy = 1u << 24;
    inline constexpr uint32_t kNodeMaskBlend = (1u << 24) | (1u << 25);

    // A pose with the skeleton's node count, every transform the identity; null when an
    // allocation fails.
    RigPose* CreateRigPose(const SkeletonDefinition& skeleton, memory::Allocator& allocator);
    // A mask holding a copy of count (node index, weight) pairs; null when an allocation fails.
    BoneMask* CreateBoneMask(uint32_t count, const BoneWeight* pairs, memory::Allocator& allocator);
    void DestroyBoneMask(BoneMask* mask, memory::Allocator& allocator);

    // The first node whose ID equals id, -1 when none.
    int32_t FindSkeletonNode(const SkeletonDefinition& skeleton, uint32_t id);

    // The first min(source, destination count) transforms.
    void CopyRigPose(const RigPose& source, RigPose& destination);
    // destination[indices[i]] = source[i] for i below count (and below the source's count).
    void CopyRigPoseToIndices(const RigPose& source, RigPose& destination, uint32_t count, const uint32_t* indices);
    // destination[i] = source[i] where bit 24 of mask[i] is set.
    void CopyRigPoseMasked(const RigPose& source, RigPose& destination, const uint32_t* mask);

    // global[0] = local[0]; global[i] = global[parent(i)] local[i].
    void ComputeGlobalPose(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global);
    // Global transforms from the stop node down to node (ancestors first); the stop node uses
    // its parent's existing global transform. Without the stop node on the way up, to the root.
    void ComputeGlobalChain(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global, int32_t node, int32_t stopNode);
    // The same for rotations only (normalised); translations and scales untouched.
    void ComputeGlobalChainRotations(const SkeletonDefinition& skeleton, const RigPose& local, RigPose& global, int32_t node, int32_t stopNode);
    // Local transforms from node up to the stop node (or the root).
    void ComputeLocalChain(const SkeletonDefinition& skeleton, const RigPose& global, RigPose& local, int32_t node, int32_t stopNode);
    void ComputeLocalChainRotations(const SkeletonDefinition& skeleton, const RigPose& global, RigPose& local, int32_t node, int32_t stopNode);

    // destination[i] = InverseMultiplyXform(b[i], a[i]) for every node of the destination
    // (nodes that a or b lack are left as they are).
    void RelativeRigPose(RigPose& destination, const RigPose& a, const RigPose& b);

    // Override blend (nothing for weight <= 0, a copy for weight >= 1) of the nodes whose mask
    // word has bits 24 and 25: t lerp, q normalised lerp (sign aligned), s d^(1-w) s^w.
    void LerpRigPoseMasked(RigPose& destination, const RigPose& source, float weight, const uint32_t* mask);
    // Additive blend: destination = destination composed with the source weighted by weight.
    void AddRigPoseMasked(RigPose& destination, const RigPose& source, float weight, const uint32_t* mask);
    // Weighted sum of count poses: t sum, s product of powers, q sign-aligned sum plus the
    // identity with the remaining weight clamp(1 - sum, 0, 1), normalised.
    void BlendRigPosesWeighted(RigPose& destination, const RigPose* const* poses, const float* weights, uint32_t count);
}
