/*
 * Turns a label into its name through a table built from the label list in enum order, so that the
 * label itself is the index.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
    const char* const kLabelNames[kMemLabelCount] = {
#define MIREL_MEMORY_LABEL(name) #name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MIREL_MEMORY_LABEL
        "MemLabelSeperator",
#define MIREL_MEMORY_LABEL(name) #name "Temp",
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MIREL_MEMORY_LABEL
    };
}

const char* GetMemoryLabelName(MemLabelId label)
{
    if (label < 0 || label >= kMemLabelCount)
        return "Custom";
    return kLabelNames[label];
}
