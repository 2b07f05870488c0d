#pragma once
// Memory labels: every engine allocation names what its memory is for.
//
// Labels 0 ... 76 are the fixed labels, 77 ("MemLabelSeperator") separates them from their
// temporary twins 78 ... 154 (twin of n = n + 78, served by the calling thread's stack
// allocator). Labels from 155 up are custom labels; none has an allocator.
#include <cstdint>

typedef int32_t MemLabelId;

enum MemLabelIdentifier : MemLabelId
{
#define MIREL_MEMORY_LABEL(name) kMem##name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MIREL_MEMORY_LABEL
    kMemLabelSeperator,
#define MIREL_MEMORY_LABEL(name) kMem##name##Temp,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MIREL_MEMORY_LABEL
    kMemLabelCount,         // 155: first custom label
};

static_assert(kMemLabelSeperator == 77, "the label table has 77 fixed labels");
static_assert(kMemDefaultTemp == 78 && kMemPS3DelayedReleaseTemp == 154, "Temp twins are 78 + n");
static_assert(kMemLabelCount == 155, "the label table has 155 entries");

constexpr int kMemTempLabelOffset = kMemDefaultTemp - kMemDefault;

constexpr bool IsTempLabel(MemLabelId label) { return label >= kMemLabelSeperator && label < kMemLabelCount; }

// Name of a fixed label ("DefaultTemp" for 78), or "Custom" for labels outside the table.
const char* GetMemoryLabelName(MemLabelId label);
