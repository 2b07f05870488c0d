#pragma once
// The engine's allocator for the animation library, counting and logging every block it hands
// out and takes back, so that a test can check that each record made is freed, in which order
// the blocks came and went, and what a builder does when memory runs out (failFrom).
#include "Runtime/Animation/Clips/MirelTorvaneAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

namespace TorvaneTest
{
    class LoggingTorvaneAllocator : public MirelTorvaneAllocator
    {
    public:
        LoggingTorvaneAllocator() : MirelTorvaneAllocator(kMemAnimation) {}
        ~LoggingTorvaneAllocator() override
        {
            EXPECT_TRUE(live.empty()) << live.size() << " blocks were never freed";
            for (void* block : std::vector<void*>(live.begin(), live.end()))
                MirelTorvaneAllocator::Deallocate(block);
        }

        void* Allocate(size_t size, size_t alignment) override
        {
            const int call = allocations++;
            if (failFrom >= 0 && call >= failFrom)
                return nullptr;
            void* block = MirelTorvaneAllocator::Allocate(size, alignment);
            made.push_back(block);
            live.insert(block);
            return block;
        }
        void Deallocate(void* block) override
        {
            if (block != nullptr)
            {
                EXPECT_EQ(1u, live.erase(block)) << "a block freed twice or never made";
                freed.push_back(block);
            }
            MirelTorvaneAllocator::Deallocate(block);
        }

        // Position of a block in the allocation and the deallocation log; -1 when absent.
        static int PositionIn(const std::vector<void*>& log, const void* block)
        {
            const auto found = std::find(log.begin(), log.end(), block);
            return found == log.end() ? -1 : static_cast<int>(found - log.begin());
        }
        int MadeAt(const void* block) const { return PositionIn(made, block); }
        int FreedAt(const void* block) const { return PositionIn(freed, block); }
        void ClearLogs()
        {
            made.clear();
            freed.clear();
        }

        int allocations = 0;
        int failFrom = -1;              // every Allocate from this call on fails
        std::vector<void*> made;
        std::vector<void*> freed;
        std::set<void*> live;
    };
}
