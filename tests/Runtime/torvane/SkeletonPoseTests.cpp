// Skeleton poses: creation, node search, copies, local/global conversions of whole skeletons and
// chains, relative poses and the three blends, against the double-precision scalar reference;
// the rotations normalised four at a time against one at a time.
#include "Runtime/torvane/SkeletonPose.h"
#include "Runtime/torvane/Internal/PoseLanes.h"
#include "tests/Runtime/torvane/PoseTestSupport.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;
namespace R = TorvaneReference;

namespace
{
// 0 root; 1, 2 under 0; 3 under 1; 4 under 3; 5 under 2; 6 under 5; 7 under 0.
const std::vector<int32_t> kParents = {-1, 0, 0, 1, 3, 2, 5, 0};

// Each call draws its transforms in node order from the caller's generator and moves it on, so two
// poses taken from one generator in turn differ.
Pose RandomPose(Random& random, size_t count)
{
    Pose pose(count);
    for (size_t i = 0; i < count; ++i)
        pose[i] = random.Xform();
    return pose;
}

// The comparison is stricter than ==: it covers the whole struct, tells 0.0 from -0.0 and accepts
// equal NaN patterns. It suits transforms that must be copied or left alone, while computed ones
// are compared within a tolerance.
bool SameBits(const xform& a, const xform& b) { return std::memcmp(&a, &b, sizeof(xform)) == 0; }
}

TEST(SkeletonPose, CreateRigPoseAndBoneMaskCopyTheirShapes)
{
    CountingAllocator allocator;
    Skeleton skeleton(kParents);
    // The definition gives the pose its size, and each transform must start as the exact identity,
    // because other tests recognise an untouched node by that.
    RigPose* pose = CreateRigPose(skeleton.definition, allocator);
    ASSERT_NE(nullptr, pose);
    ASSERT_EQ(kParents.size(), pose->m_Count);
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        EXPECT_TRUE(SameBits(kIdentityXform, pose->m_X[i])) << i;
    // Each pair is a node index and its weight. The mask keeps the pairs in the given order, so
    // entry 1 is node 7, not node 1.
    const BoneWeight pairs[] = {{3, 0.5f}, {7, 1.0f}};
    BoneMask* mask = CreateBoneMask(2, pairs, allocator);
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(2u, mask->m_Count);
    EXPECT_EQ(7u, mask->m_Data[1].m_Index);
    EXPECT_EQ(0.5f, mask->m_Data[0].m_Weight);
    DestroyBoneMask(mask, allocator);
    DestroyRigPose(pose, allocator);
    // Destroying a null mask must do nothing. It comes before the balance check so that a stray
    // deallocation would show there.
    DestroyBoneMask(nullptr, allocator);
    EXPECT_EQ(allocator.allocations, allocator.deallocations);
}

TEST(SkeletonPose, FindSkeletonNodeReturnsTheFirstMatch)
{
    // Nodes 1 and 3 share ID 20, so a search that ran from the end or kept the last match would
    // return 3 instead of 1.
    Skeleton skeleton({-1, 0, 0, 1}, {10, 20, 30, 20});
    const struct
    {
        const char* name;
        uint32_t id;
        int32_t expected;
    } cases[] = {{"root", 10, 0}, {"shared ID: lower index", 20, 1}, {"last only", 30, 2}, {"missing", 99, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, FindSkeletonNode(skeleton.definition, c.id));
    }
}

TEST(SkeletonPose, CopiesFollowCountsIndicesAndMaskBits)
{
    Random random;
    const Pose source = RandomPose(random, 4);
    // The destination has one node fewer than the source. The copy must stop at the smaller count,
    // or it would write past the third transform.
    Pose shorter(3);
    CopyRigPose(source.pose, shorter.pose);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(source[i], shorter[i])) << i;

    Pose scattered(6);
    const uint32_t indices[] = {5, 0, 2, 99};   // 99 lies outside the destination: skipped
    // The index array gives destinations, not sources: source node i goes to indices[i], so node 0
    // lands in slot 5 and node 1 in slot 0.
    CopyRigPoseToIndices(source.pose, scattered.pose, 4, indices);
    EXPECT_TRUE(SameBits(source[0], scattered[5]));
    EXPECT_TRUE(SameBits(source[1], scattered[0]));
    EXPECT_TRUE(SameBits(source[2], scattered[2]));
    // No index names slot 1, so it must keep the identity it started with.
    EXPECT_TRUE(SameBits(kIdentityXform, scattered[1]));

    Pose masked(4);
    // Either the copy mask or the blend mask lets a node through. Bit 25 alone does not, so node 3
    // is left as untouched as node 1, which has no bits at all.
    const uint32_t mask[] = {kNodeMaskCopy, 0, kNodeMaskBlend, 1u << 25};
    CopyRigPoseMasked(source.pose, masked.pose, mask);
    EXPECT_TRUE(SameBits(source[0], masked[0]));
    EXPECT_TRUE(SameBits(kIdentityXform, masked[1]));
    EXPECT_TRUE(SameBits(source[2], masked[2]));
    EXPECT_TRUE(SameBits(kIdentityXform, masked[3]));
}

TEST(SkeletonPose, GlobalPoseMatchesTheReference)
{
    Random random;
    Skeleton skeleton(kParents);
    const Pose local = RandomPose(random, kParents.size());
    Pose global(kParents.size());
    ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
    std::vector<R::Xf> expected(kParents.size());
    for (size_t i = 0; i < kParents.size(); ++i)
    {
        // The loop can read the parent's entry at once because every parent in kParents has a
        // lower index than its children. For node 4 the product runs through 0, 1, 3 and 4, with
        // the parent always on the left.
        expected[i] = kParents[i] < 0 ? R::ToXf(local[i]) : R::Multiply(expected[kParents[i]], R::ToXf(local[i]));
        SCOPED_TRACE(i);
        ExpectNearXform(expected[i], global[i], 2e-5);
    }
}

TEST(SkeletonPose, ChainsConvertOnlyTheirNodes)
{
    Random random;
    Skeleton skeleton(kParents);
    const Pose local = RandomPose(random, kParents.size());
    Pose global(kParents.size());
    ComputeGlobalPose(skeleton.definition, local.pose, global.pose);

    // Up to the root: every chain node's local transform comes back, the root's equal to its global.
    Pose back(kParents.size());
    // The chain climbs from node 4 through 3 and 1 to the stop node 0, which is included. Having
    // no parent, the root is copied, hence the exact comparison for it and a tolerance for the
    // others.
    ComputeLocalChain(skeleton.definition, global.pose, back.pose, 4, 0);
    EXPECT_TRUE(SameBits(global[0], back[0]));
    for (int node : {4, 3, 1})
    {
        SCOPED_TRACE(node);
        ExpectNearXform(R::ToXf(local[node]), back[node], 2e-5);
    }
    // Node 2 is a child of the root but not on the way to node 4, so it must not be written.
    EXPECT_TRUE(SameBits(kIdentityXform, back[2]));

    // Node = stop node: only that node, from its parent's existing global transform.
    Pose chain(kParents.size());
    // The parent's global transform is read from the output pose, so the caller must have filled
    // it before a chain that stops below the root. A random value, unrelated to the local pose,
    // proves that node 3 is read and not recomputed.
    chain[3] = random.Xform();
    ComputeGlobalChain(skeleton.definition, local.pose, chain.pose, 4, 4);
    ExpectNearXform(R::Multiply(R::ToXf(chain[3]), R::ToXf(local[4])), chain[4], 2e-5);
    for (int node : {0, 1, 2, 5, 6, 7})
        EXPECT_TRUE(SameBits(kIdentityXform, chain[node])) << node;

    // A chain down from the root gives the whole-pose result on its nodes, and nothing elsewhere.
    Pose down(kParents.size());
    // Node 6 hangs under 5, 2 and 0, so these four nodes are written and node 1 on the other
    // branch is not.
    ComputeGlobalChain(skeleton.definition, local.pose, down.pose, 6, 0);
    for (int node : {0, 2, 5, 6})
    {
        SCOPED_TRACE(node);
        ExpectNearXform(R::ToXf(global[node]), down[node], 1e-5);
    }
    EXPECT_TRUE(SameBits(kIdentityXform, down[1]));

    // Rotations only: translations and scales stay; rotations as the full chain.
    Pose rotations(kParents.size());
    ComputeGlobalChainRotations(skeleton.definition, local.pose, rotations.pose, 4, 0);
    for (int node : {0, 1, 3, 4})
    {
        SCOPED_TRACE(node);
        ExpectSameRotation(R::ToQuat(global[node].q), rotations[node].q, 1e-5);
        // Only the rotation may change on nodes 1, 3 and 4, so their translation must still hold
        // the identity's bytes. The root passes this check whatever its translation.
        EXPECT_TRUE(std::memcmp(&kIdentityXform.t, &rotations[node].t, sizeof(float4)) == 0 || node == 0);
    }
    Pose localRotations(kParents.size());
    // The stop node is converted too: node 1's local rotation needs the global rotation of its
    // parent 0, which is read from the input, while the output's node 0 stays as it was.
    ComputeLocalChainRotations(skeleton.definition, global.pose, localRotations.pose, 4, 1);
    for (int node : {4, 3, 1})
        ExpectSameRotation(R::ToQuat(local[node].q), localRotations[node].q, 2e-5, "local rotation");
    EXPECT_TRUE(SameBits(kIdentityXform, localRotations[0]));
}

TEST(SkeletonPose, RelativePoseComposesBackToThePose)
{
    Random random;
    const Pose a = RandomPose(random, 5);
    const Pose b = RandomPose(random, 5);
    Pose relative(5);
    // The order of the arguments matters: the result is a as seen from b, so that b times the
    // result gives a again. Swapping the two poses would give the inverse relation.
    RelativeRigPose(relative.pose, a.pose, b.pose);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const R::Xf back = R::Multiply(R::ToXf(b[i]), R::ToXf(relative[i]));
        // The reference works in doubles and is narrowed to float4 for the comparison, with 0 as
        // the translation's fourth component. Translation and rotation are compared, scale is not.
        ExpectNearVec(R::ToVec(a[i].t), float4 {float(back.t.x), float(back.t.y), float(back.t.z), 0}, 2e-5);
        ExpectSameRotation(R::ToQuat(a[i].q), float4 {float(back.q.x), float(back.q.y), float(back.q.z), float(back.q.w)}, 2e-5);
    }
}

TEST(SkeletonPose, LerpAndAddBlendOnlyNodesWithBothBits)
{
    Random random;
    const Pose source = RandomPose(random, 4);
    const Pose start = RandomPose(random, 4);
    // Node 1 has the copy mask alone and must not blend. Node 3 carries extra low bits beside the
    // blend mask, and these must not stop it from blending.
    const uint32_t mask[] = {kNodeMaskBlend, kNodeMaskCopy, 0, kNodeMaskBlend | 7u};
    const struct
    {
        const char* name;
        float weight;
    } weights[] = {{"weight 0", 0.0f}, {"negative", -0.5f}, {"0.3", 0.3f}, {"0.75", 0.75f}, {"weight 1", 1.0f}, {"above 1", 1.5f}};
    for (const auto& c : weights)
    {
        SCOPED_TRACE(c.name);
        // Both blends work in place on their first pose, so each weight starts from a fresh copy.
        // Otherwise the results would pile up from case to case.
        Pose lerp = start;
        LerpRigPoseMasked(lerp.pose, source.pose, c.weight, mask);
        Pose add = start;
        AddRigPoseMasked(add.pose, source.pose, c.weight, mask);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            // The whole blend mask must be present; testing for a nonzero overlap would be too
            // weak. A weight of zero or less leaves every node alone, bit for bit.
            const bool blended = (mask[i] & kNodeMaskBlend) == kNodeMaskBlend && c.weight > 0.0f;
            if (!blended)
            {
                EXPECT_TRUE(SameBits(start[i], lerp[i]));
                EXPECT_TRUE(SameBits(start[i], add[i]));
                continue;
            }
            // The lerp does not go beyond its source: weight 1.5 gives the source exactly, as
            // weight 1 does. The add below has no such limit and applies the full 1.5.
            if (c.weight >= 1.0f)
                EXPECT_TRUE(SameBits(source[i], lerp[i]));
            else
                ExpectNearXform(R::Lerp(R::ToXf(start[i]), R::ToXf(source[i]), c.weight), lerp[i], 2e-5);
            const double w = c.weight;
            const R::Quat sq = R::ToQuat(source[i].q);
            // The source is first scaled towards the identity, then applied on the right of the
            // start transform. Translation is multiplied by the weight, the rotation's x, y and z
            // are too before normalising, and scale is raised to the weight. At weight 0.5 a
            // translation of 4 becomes 2 and a scale of 4 also becomes 2, since its square root is
            // taken.
            const R::Xf weighted = {{w * source[i].t.x, w * source[i].t.y, w * source[i].t.z},
                                    R::Normalize({w * sq.x, w * sq.y, w * sq.z, sq.w}),
                                    {std::pow(source[i].s.x, w), std::pow(source[i].s.y, w), std::pow(source[i].s.z, w)}};
            ExpectNearXform(R::Multiply(R::ToXf(start[i]), weighted), add[i], 3e-5);
        }
    }
}

TEST(SkeletonPose, WeightedBlendAddsTheIdentityWithTheRestOfTheWeight)
{
    Random random;
    const Pose p0 = RandomPose(random, 3);
    const Pose p1 = RandomPose(random, 3);
    const RigPose* poses[] = {&p0.pose, &p1.pose};
    const struct
    {
        const char* name;
        float w0, w1;
    } cases[] = {{"0.5 and 0.25: identity share 0.25", 0.5f, 0.25f}, {"sum 1", 0.4f, 0.6f}, {"sum 1.5", 1.0f, 0.5f}, {"none", 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pose out(3);
        const float weights[] = {c.w0, c.w1};
        BlendRigPosesWeighted(out.pose, poses, weights, 2);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const R::Xf in[] = {R::ToXf(p0[i]), R::ToXf(p1[i])};
            // The reference weights are widened from the same floats the blend receives, so the
            // rounding of a value such as 0.4f is on both sides and does not count as an error.
            const double w[] = {c.w0, c.w1};
            ExpectNearXform(R::Blend(in, w, 2), out[i], 2e-5);
        }
    }
    // The identity share written out: q = normalize(0.5 q0 + 0.25 q1' + (0, 0, 0, 0.25)).
    Pose a(1), b(1), out(1);
    a[0].q = Normalized(F4(0.6f, 0, 0, 0.8f));
    b[0].q = Normalized(F4(0, 0.6f, 0, 0.8f));
    const RigPose* two[] = {&a.pose, &b.pose};
    const float weights[] = {0.5f, 0.25f};
    BlendRigPosesWeighted(out.pose, two, weights, 2);
    // The x, y and w sums are 0.5 * 0.6 = 0.3, 0.25 * 0.6 = 0.15 and 0.5 * 0.8 + 0.25 * 0.8 + 0.25
    // = 0.85. The two rotations have a dot product of 0.64, so no sign flip enters the sum.
    ExpectSameRotation(R::Normalize({0.3, 0.15, 0, 0.4 + 0.2 + 0.25}), out[0].q, 1e-6);
}

TEST(SkeletonPose, BadRotationsGiveFiniteTransforms)
{
    // The nodes form a single chain, so a NaN made at node 1 would also spread to node 2.
    Skeleton skeleton({-1, 0, 1});
    Pose local(3);
    local[1].q = F4(0, 0, 0, 0);   // a zero rotation
    local[2].q = F4(0, 0, 0, 0);
    Pose global(3);
    ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
    // This writes its rotations over those of the whole-pose conversion, and the conversion back
    // below then reads them. A bad value from either step would therefore surface in the back
    // pose.
    ComputeGlobalChainRotations(skeleton.definition, local.pose, global.pose, 2, 0);
    Pose back(3);
    ComputeLocalChainRotations(skeleton.definition, global.pose, back.pose, 2, 0);
    Pose blend = local;
    const uint32_t mask[] = {kNodeMaskBlend, kNodeMaskBlend, kNodeMaskBlend};
    Pose opposite(3);
    opposite[1].q = F4(0, 0, 0, -1);
    LerpRigPoseMasked(blend.pose, opposite.pose, 0.5f, mask);
    // The add runs on the lerp's output, with zero rotations as its source at nodes 1 and 2.
    // Scaling x, y and z by the weight still leaves a length of zero to normalise there.
    AddRigPoseMasked(blend.pose, local.pose, 0.5f, mask);
    const RigPose* poses[] = {&local.pose};
    // A weight of 1 leaves no identity share, so the sum for nodes 1 and 2 really is the zero
    // quaternion. The exact identity expected below must come from the normalisation's own
    // fallback.
    const float weights[] = {1.0f};
    Pose mixed(3);
    BlendRigPosesWeighted(mixed.pose, poses, weights, 1);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Finite(back[i]));
        EXPECT_TRUE(Finite(blend[i]));
        EXPECT_TRUE(Finite(mixed[i]));
    }
    ExpectNear4(F4(0, 0, 0, 1), mixed[2].q, 0, "zero rotation blends to identity");
}

// ---- Rotations normalised four at a time -------------------------------------------------------

namespace
{
// The one-quaternion normalisation the four-at-a-time one must match bit for bit.
float4 OneAtATimeNormalized(const float4& q) { return lanes::ToFloat4(lanes::NormalizeQuat(lanes::Load(q))); }

// Bits are compared because NaN never equals itself under ==, and because a differing sign of zero
// should count as a mismatch.
bool SameFloat4Bits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }

// Rotations of every kind: unit, long, short, too short to normalise, zero, not finite, and
// long enough that the squared length overflows.
std::vector<float4> AwkwardRotations(Random& random)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // In single precision 2e19 squared is 4e38, above the largest finite float of about 3.4e38, so
    // its squared length becomes infinite. At the other end 1e-20 squared is 1e-40, below the
    // normal range.
    std::vector<float4> rotations = {F4(0, 0, 0, 1),         F4(0.6f, 0, 0, -0.8f),   F4(3, -4, 12, 5),        F4(1e-3f, 2e-3f, 0, 1e-3f),
                                     F4(1e-13f, 0, 0, 0),     F4(0, 0, 0, 0),          F4(nan, 0, 0, 1),        F4(0, inf, 0, 1),
                                     F4(2e19f, 0, 0, 1),      F4(-0.0f, -0.0f, 0, 0),  F4(1e-12f, 1e-12f, 0, 0), F4(1e-20f, 0, 0, 1e-20f)};
    // Ordinary rotations follow the 12 special ones, 36 in all, so that special and ordinary ones
    // also share a group.
    for (int i = 0; i < 24; ++i)
        rotations.push_back(random.Xform().q);
    return rotations;
}
}

TEST(SkeletonPose, RotationsNormalisedFourAtATimeMatchOneAtATime)
{
    Random random;
    const std::vector<float4> rotations = AwkwardRotations(random);
    // Every count up to two groups and a remainder, and every starting offset into the cases, so
    // that each awkward rotation sits in each lane of a group and in the remainder.
    for (uint32_t count = 0; count <= 9; ++count)
        for (size_t offset = 0; offset + count <= rotations.size(); ++offset)
        {
            // The trace is needed to find a failure again. The NaN at index 6, for example, sits
            // in lane 3 at count 4 and offset 3, in lane 0 at offset 6, and alone in the remainder
            // at count 1.
            SCOPED_TRACE(testing::Message() << "count " << count << ", offset " << offset);
            std::vector<xform> x(count, kIdentityXform);
            for (uint32_t i = 0; i < count; ++i)
                x[i].q = rotations[offset + i];
            // At count 0 the vector is empty and data() may be null, so the function must not
            // touch the pointer then.
            lanes::NormalizeRotations(x.data(), count);
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_TRUE(SameFloat4Bits(OneAtATimeNormalized(rotations[offset + i]), x[i].q)) << "rotation " << offset + i;
        }
}

TEST(SkeletonPose, BlendsOfManyNodesNormaliseAsNodeByNode)
{
    // The lerp and the weighted blend normalise their rotations in groups of four; each node's
    // result is the one of blending it alone, bit for bit, whatever the mask leaves out.
    Random random;
    // Eleven nodes make two groups of four and a remainder of three. The cases below blend 11, 6
    // and 4 of them.
    constexpr size_t kNodes = 11;
    const Pose source = RandomPose(random, kNodes);
    const Pose start = RandomPose(random, kNodes);
    const struct
    {
        const char* name;
        uint32_t blendEvery;   // every n-th node blends (1: all)
        float weight;
    } cases[] = {{"every node at 0.3", 1, 0.3f}, {"every second node at 0.6", 2, 0.6f}, {"every third node at 0.5", 3, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> mask(kNodes);
        for (size_t i = 0; i < kNodes; ++i)
            mask[i] = i % c.blendEvery == 0 ? kNodeMaskBlend : kNodeMaskCopy;
        Pose lerp = start;
        LerpRigPoseMasked(lerp.pose, source.pose, c.weight, mask.data());
        const RigPose* poses[] = {&start.pose, &source.pose};
        // The weights add up to less than 1, so the identity takes part as well: at 0.3 they are
        // 0.7 and 0.15, which leaves it 0.15.
        const float weights[] = {1.0f - c.weight, c.weight * 0.5f};
        Pose blend(kNodes);
        BlendRigPosesWeighted(blend.pose, poses, weights, 2);
        for (size_t i = 0; i < kNodes; ++i)
        {
            SCOPED_TRACE(i);
            // A pose of one node cannot fill a group of four, so it gives the ungrouped result to
            // compare with.
            Pose startAlone(1), sourceAlone(1), lerpAlone(1), blendAlone(1);
            startAlone[0] = start[i];
            sourceAlone[0] = source[i];
            lerpAlone[0] = start[i];
            // The node's own mask word is passed, so a node that the mask leaves out is compared
            // too and must keep its start transform in both runs.
            LerpRigPoseMasked(lerpAlone.pose, sourceAlone.pose, c.weight, &mask[i]);
            EXPECT_TRUE(SameBits(lerpAlone[0], lerp[i]));
            const RigPose* alone[] = {&startAlone.pose, &sourceAlone.pose};
            BlendRigPosesWeighted(blendAlone.pose, alone, weights, 2);
            EXPECT_TRUE(SameBits(blendAlone[0], blend[i]));
        }
    }
}
