#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Allocator/BaseAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(DynamicArray, CapacityDoublesFromOne)
{
    dynamic_array<int> array(kMemUtility);
    size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        EXPECT_EQ(expected[i], array.capacity()) << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, array[i]);
    array.reserve(300);
    EXPECT_EQ(300u, array.capacity());
}

TEST(DynamicArray, StorageIsOnItsLabel)
{
    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemVertexData);
    const size_t before = gfx->GetAllocatedMemorySize();
    {
        dynamic_array<float> vertices(kMemVertexData);
        vertices.resize_uninitialized(1000);
        EXPECT_TRUE(gfx->Contains(vertices.data()));
        EXPECT_EQ(before + 4000, gfx->GetAllocatedMemorySize());
    }
    EXPECT_EQ(before, gfx->GetAllocatedMemorySize());
}

TEST(DynamicArray, NonTrivialElementsAreMovedAndDestroyed)
{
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
        dynamic_array<std::shared_ptr<int>> copy(array);
        EXPECT_EQ(41, shared.use_count());
        dynamic_array<std::shared_ptr<int>> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(41, shared.use_count());
        array.resize(5);
        EXPECT_EQ(26, shared.use_count());
    }
    EXPECT_EQ(1, shared.use_count());
}
