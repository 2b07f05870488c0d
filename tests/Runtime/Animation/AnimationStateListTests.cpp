// AnimationStateList against std::vector under random pushes, erases, clears, reserves and
// sorts, across the move from the inline pointers to the heap array and back to an empty list.
#include "Runtime/Animation/AnimationStateList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// Distinct pointers that are never dereferenced.
AnimationState* FakeState(uint32_t n)
{
    // Adding 1 keeps n = 0 from giving a null pointer: FakeState(0) is address 16 and
    // FakeState(99) is 1600.
    return reinterpret_cast<AnimationState*>(static_cast<uintptr_t>(16u * (n + 1u)));
}

void ExpectSame(const std::vector<AnimationState*>& oracle, const AnimationStateList& list)
{
    // A size mismatch returns from this helper before the loop can index past the end of the list.
    // It doesn't end the calling test, so the caller has to check for failures itself.
    ASSERT_EQ(oracle.size(), list.size());
    EXPECT_EQ(oracle.empty(), list.empty());
    EXPECT_GE(list.capacity(), list.size());
    EXPECT_EQ(static_cast<size_t>(list.end() - list.begin()), list.size());
    for (size_t i = 0; i < oracle.size(); ++i)
        EXPECT_EQ(oracle[i], list[i]) << "at " << i;
}
} // namespace

TEST(AnimationStateList, FirstPointersStayInsideTheListUntilItOutgrowsThem)
{
    AnimationStateList list;
    for (uint32_t i = 0; i < AnimationStateList::kInlineCount; ++i)
    {
        list.push_back(FakeState(i));
        EXPECT_TRUE(list.IsInline()) << i;
    }
    // One pointer more than the inline room forces the move to the heap. The loop below then
    // checks that the earlier pointers were carried over in order.
    list.push_back(FakeState(99));
    EXPECT_FALSE(list.IsInline());
    ASSERT_EQ(AnimationStateList::kInlineCount + 1, list.size());
    for (uint32_t i = 0; i < AnimationStateList::kInlineCount; ++i)
        EXPECT_EQ(FakeState(i), list[i]) << i;
    EXPECT_EQ(FakeState(99), list[AnimationStateList::kInlineCount]);
}

TEST(AnimationStateList, MatchesAVectorUnderRandomEdits)
{
    // The fixed seed repeats the same edits in every run, so a failing round and step can be
    // reproduced.
    std::mt19937 random(121);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        AnimationStateList list;
        std::vector<AnimationState*> oracle;
        for (int step = 0; step < 400; ++step)
        {
            const uint32_t op = random() % 100;
            if (op < 55)
            {
                // With only 1000 different values the list can hold the same pointer twice, so
                // erase has to work by position and not by value.
                AnimationState* state = FakeState(random() % 1000);
                list.push_back(state);
                oracle.push_back(state);
            }
            else if (op < 85 && !oracle.empty())
            {
                const size_t at = random() % oracle.size();
                // erase returns the position of the element that moved into the gap, which is the
                // new end when the last one was erased.
                EXPECT_EQ(list.begin() + at, list.erase(list.begin() + at));
                oracle.erase(oracle.begin() + static_cast<std::ptrdiff_t>(at));
            }
            else if (op < 90)
            {
                // Also reached by the erase range of op when the oracle is empty. The request of 0
                // to 23 may be below the current size, and the contents must stay as they are
                // either way, so the oracle has no matching call.
                list.reserve(random() % 24);
            }
            else if (op < 95)
            {
                std::sort(list.begin(), list.end());
                std::sort(oracle.begin(), oracle.end());
            }
            else if (op < 97)
            {
                list.clear();
                oracle.clear();
            }
            ExpectSame(oracle, list);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}
