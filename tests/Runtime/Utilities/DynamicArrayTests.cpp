/*
 * Exercises dynamic_array through its growth steps, the memory counted on its label, the lifetime
 * of its elements and the handling of borrowed storage. An array either owns its buffer or, after
 * assign_external, points at memory of the caller, and owns_data tells which. The tests watch this
 * from outside, through allocator totals, shared_ptr use counts and the bytes of a plain array.
 * Inner scopes make the destructors run before the last totals are compared.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Allocator/BaseAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(DynamicArray, CapacityDoublesFromOne)
{
    dynamic_array<int> array(kMemUtility);
    // One entry per push. The fifth push finds 4 of 4 slots used and doubles to 8, and the ninth
    // goes from 8 to 16.
    size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        EXPECT_EQ(expected[i], array.capacity()) << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, array[i]);
    // An explicit reserve gives exactly the requested 300, not the next power of two.
    array.reserve(300);
    EXPECT_EQ(300u, array.capacity());
}

TEST(DynamicArray, StorageIsOnItsLabel)
{
    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemVertexData);
    // Compared as a difference, since other code may already hold memory on this label.
    const size_t before = gfx->GetAllocatedMemorySize();
    {
        dynamic_array<float> vertices(kMemVertexData);
        // 1000 floats of 4 bytes account for the 4000 checked below.
        vertices.resize_uninitialized(1000);
        EXPECT_TRUE(gfx->Contains(vertices.data()));
        EXPECT_EQ(before + 4000, gfx->GetAllocatedMemorySize());
    }
    EXPECT_EQ(before, gfx->GetAllocatedMemorySize());
}

TEST(DynamicArray, NonTrivialElementsAreMovedAndDestroyed)
{
    // The use count serves as a counter of live elements: one for this variable plus one for each
    // copy held in an array.
    auto shared = std::make_shared<int>(5);
    {
        dynamic_array<std::shared_ptr<int>> array;
        for (int i = 0; i < 20; ++i)
            array.push_back(shared);
        EXPECT_EQ(21, shared.use_count());
        array.emplace_back(array[0]);   // an element of the array itself, while growing
        EXPECT_EQ(22, shared.use_count());
        array.erase(array.begin());
        EXPECT_EQ(21, shared.use_count());
        // Copying adds the 20 elements once more, 21 + 20 = 41. The move after it hands the buffer
        // over, so the count stays.
        dynamic_array<std::shared_ptr<int>> copy(array);
        EXPECT_EQ(41, shared.use_count());
        dynamic_array<std::shared_ptr<int>> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(41, shared.use_count());
        // Shrinking from 20 to 5 destroys 15 elements, 41 - 15 = 26.
        array.resize(5);
        EXPECT_EQ(26, shared.use_count());
    }
    EXPECT_EQ(1, shared.use_count());
}

TEST(DynamicArray, ExternalElementsAreNeverWrittenOrFreed)
{
    BaseAllocator* utility = GetMemoryManager().GetAllocator(kMemUtility);
    const size_t before = utility->GetAllocatedMemorySize();
    uint8_t image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        dynamic_array<uint8_t> array(kMemUtility);
        // The end is exclusive, so the array views the four bytes 3, 4, 5, 6.
        array.assign_external(image + 2, image + 6);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(image + 2, array.data());
        EXPECT_EQ(4u, array.size());
        EXPECT_EQ(before, utility->GetAllocatedMemorySize());

        // Every change of size copies first: the external bytes stay as they were.
        array.push_back(9);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(image + 2, array.data());
        const uint8_t expected[] = {3, 4, 5, 6, 9};
        ASSERT_EQ(5u, array.size());
        EXPECT_EQ(0, std::memcmp(expected, array.data(), 5));

        dynamic_array<uint8_t> shrunk(kMemUtility);
        shrunk.assign_external(image, image + 8);
        // If popping only lowered the size of the borrowed view, the push after it would write its
        // 0 over image[6], which holds 7.
        shrunk.pop_back();
        shrunk.pop_back();
        shrunk.push_back(0);
        EXPECT_EQ(7, image[6]);
        EXPECT_EQ(7u, shrunk.size());

        dynamic_array<uint8_t> cleared(kMemUtility);
        cleared.assign_external(image, image + 8);
        // Clearing has to let go of the borrowed pointer too, or the next push would land in
        // image[0].
        cleared.clear();
        cleared.push_back(0);
        EXPECT_EQ(1, image[0]);

        dynamic_array<uint8_t> moved(std::move(shrunk));
        moved.assign_external(image, image + 8);   // frees what it owned
        moved.shrink_to_fit();
        EXPECT_EQ(image, moved.data());
    }
    const uint8_t untouched[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(untouched, image, 8));
    EXPECT_EQ(before, utility->GetAllocatedMemorySize());
}

// Insertion at the front, the middle and the end, also of an element of the array itself (copied
// before the array grows) and into external elements (copied into storage of its own first).
TEST(DynamicArray, InsertKeepsOrderAndCopiesItsOwnElement)
{
    dynamic_array<int> array(kMemUtility);
    EXPECT_EQ(*array.insert(array.begin(), 2), 2);
    array.insert(array.end(), 4);
    array.insert(array.begin(), 1);
    // The returned iterator points at the new element, here index 2, with 4 moved on to index 3.
    EXPECT_EQ(array.insert(array.begin() + 2, 3) - array.begin(), 2);
    ASSERT_EQ(array.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], i + 1);
    // Size 4 = capacity: the insertion grows the array while value still refers into it.
    array.insert(array.begin(), array[3]);
    const int expected[] = {4, 1, 2, 3, 4};
    ASSERT_EQ(array.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], expected[i]);

    int outside[] = {7, 9};
    dynamic_array<int> external(kMemUtility);
    external.assign_external(outside, outside + 2);
    external.insert(external.begin() + 1, 8);
    EXPECT_TRUE(external.owns_data());
    EXPECT_EQ(outside[1], 9);
    ASSERT_EQ(external.size(), 3u);
    EXPECT_EQ(external[0], 7);
    EXPECT_EQ(external[1], 8);
    EXPECT_EQ(external[2], 9);
}
