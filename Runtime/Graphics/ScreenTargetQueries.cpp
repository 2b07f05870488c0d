/*
 * Holds one table pointer, neither copied nor owned; it must outlive its use.
 */
#include "Runtime/Graphics/ScreenTargetQueries.h"

namespace
{
const ScreenTargetQueries* s_Queries = nullptr;
}

void SetScreenTargetQueries(const ScreenTargetQueries* queries)
{
    s_Queries = queries;
}

const ScreenTargetQueries* GetScreenTargetQueries()
{
    return s_Queries;
}
