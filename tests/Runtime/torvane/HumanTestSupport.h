/*
 * Supplies the human tests with a complete body: a skeleton, its rest pose, a hand and a human
 * definition that refers to the other three. The parent table gives the node hierarchy, and the
 * constructor then places the bones, adds axes records and connects the definition. Tests adjust
 * the finished object through its public members before they call the code under test, and changes
 * to the rest pose or the axes reach that code through the definition. Because of these references
 * the object has to stay where it was built and outlive its use.
 */
#pragma once
// A humanoid fixture: node 0 the root, human bone b at node b + 1 (every parent bone has a lower
// index), a left hand of 15 phalanges after them, every muscle bone with a type-1 axes record of
// identity rotations and limits of +-1, feet of length 0.1. A bone can be left out (its node
// stays, unmapped), masses and factors set per test.
#include "Runtime/torvane/Human.h"
#include "Runtime/torvane/SkeletonPose.h"
#include "tests/Runtime/torvane/PoseTestSupport.h"

#include <memory>

namespace TorvaneTest
{
    // Entries are human bone indices, not node indices: entry 13 is 11, the upper arm hanging from
    // the shoulder on its side.
    inline constexpr int32_t kHumanParents[torvane::kHumanBoneCount] = {
        -1,     // hips: under the root node
        0, 0, 1, 2, 3, 4,
        0, 7, 8, 9,
        8, 8, 11, 12, 13, 14, 15, 16,
        5, 6, 10, 10, 10,
    };
    // Offsets from the parent bone, in the same order as the parent table, with the left side at
    // negative x. Down the left leg the heights are 1 - 0.05 - 0.45 - 0.45 = 0.05 at the foot, and
    // the toes end at 0.
    inline const torvane::float4 kHumanOffsets[torvane::kHumanBoneCount] = {
        {0, 1, 0, 0},
        {-0.1f, -0.05f, 0, 0}, {0.1f, -0.05f, 0, 0}, {0, -0.45f, 0.01f, 0}, {0, -0.45f, 0.01f, 0}, {0, -0.45f, 0, 0}, {0, -0.45f, 0, 0},
        {0, 0.1f, 0, 0}, {0, 0.15f, 0, 0}, {0, 0.2f, 0, 0}, {0, 0.1f, 0, 0},
        {-0.05f, 0.15f, 0, 0}, {0.05f, 0.15f, 0, 0}, {-0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}, {-0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {-0.25f, 0, 0, 0}, {0.25f, 0, 0, 0},
        {0, -0.05f, 0.15f, 0}, {0, -0.05f, 0.15f, 0}, {-0.03f, 0.05f, 0.08f, 0}, {0.03f, 0.05f, 0.08f, 0}, {0, -0.03f, 0.05f, 0},
    };

    inline std::vector<int32_t> HumanSkeletonParents()
    {
        std::vector<int32_t> parents = {-1};
        // Adding 1 turns a bone index into a node index and the hips' -1 into 0, the root node.
        for (int b = 0; b < torvane::kHumanBoneCount; ++b)
            parents.push_back(kHumanParents[b] + 1);
        for (int f = 0; f < 5; ++f)
            for (int k = 0; k < 3; ++k)
                parents.push_back(k == 0 ? torvane::kLeftHand + 1 : static_cast<int32_t>(parents.size()) - 1);
        return parents;
    }

    struct Humanoid
    {
        Humanoid() : skeleton(HumanSkeletonParents()), rest(skeleton.nodes.size())
        {
            for (int b = 0; b < torvane::kHumanBoneCount; ++b)
            {
                rest[b + 1].t = kHumanOffsets[b];
                // The hips get no axes record, as no muscle drives them; retargeting places them
                // instead.
                if (b != torvane::kHips)
                {
                    torvane::NodeAxes axes = IdentityAxes(1);
                    axes.m_Length = b == torvane::kLeftFoot || b == torvane::kRightFoot ? 0.1f : 0.2f;
                    skeleton.SetAxes(b + 1, axes);
                }
            }
            for (int i = 0; i < torvane::kHandBoneCount; ++i)
            {
                // Must follow the order in which HumanSkeletonParents adds the phalanges: nodes 25
                // to 39, three in a row for each finger.
                const int32_t node = torvane::kHumanBoneCount + 1 + i;
                hand.m_HandBoneIndex[i] = node;
                rest[node].t = F4(-0.03f, 0, 0);
                skeleton.SetAxes(node, IdentityAxes(1));
            }
            human.m_RootX = torvane::kIdentityXform;
            human.m_Skeleton.Set(&skeleton.definition);
            human.m_SkeletonPose.Set(&rest.pose);
            human.m_LeftHand.Set(&hand);
            human.m_RightHand.Set(nullptr);
            for (int b = 0; b < torvane::kHumanBoneCount; ++b)
            {
                human.m_HumanBoneIndex[b] = b + 1;
                human.m_HumanBoneMass[b] = 1.0f;
            }
            human.m_Scale = 1.0f;
            human.m_ArmTwist = human.m_ForeArmTwist = human.m_UpperLegTwist = human.m_LegTwist = 0.5f;
            human.m_ArmStretch = human.m_LegStretch = 0.05f;
            human.m_FeetSpacing = 0.0f;
            human.m_HasLeftHand = 1;
            human.m_HasRightHand = 0;
        }
        // The definition was given the addresses of this object's own members, so a copy would not
        // refer to its own skeleton and rest pose.
        Humanoid(const Humanoid&) = delete;

        // Gives -1 for a removed bone, so the result must not index a pose then; use bone + 1 to
        // reach the node that is still there.
        int32_t Node(int32_t bone) const { return human.m_HumanBoneIndex[bone]; }
        void Remove(int32_t bone) { human.m_HumanBoneIndex[bone] = -1; }
        size_t Count() const { return skeleton.nodes.size(); }

        // Members are initialised in the order of declaration, and rest takes its size from
        // skeleton, so skeleton has to come first.
        Skeleton skeleton;
        Pose rest;
        torvane::HandDefinition hand;
        torvane::HumanDefinition human;
    };
}
