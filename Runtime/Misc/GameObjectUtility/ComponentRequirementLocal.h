#pragma once
// Internals of the component tables, for their tests: building from other declarations, and
// the state the queries leave behind.
#include <cstddef>
#include <cstdint>

struct ComponentRequirementDeclaration
{
    const char* declaringClass;
    const char* requiredClass;
};

// Empties both tables and fills them from the engine's own declarations; sets the built flag.
void BuildComponentRequirementTables();
// The same from given declarations (tests). Names that are no registered class have no effect.
void BuildComponentRequirementTables(const ComponentRequirementDeclaration* declarations, size_t declarationCount,
                                     const char* const* multipleAllowed, size_t multipleAllowedCount);
// Empties both tables and clears the built flag: the next query builds them again.
void ClearComponentRequirementTables();
bool AreComponentRequirementTablesBuilt();
// Entries of the required-components table (the lookup of a class without one adds it).
size_t GetRequiredComponentsEntryCount();
