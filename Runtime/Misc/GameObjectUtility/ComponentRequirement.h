#pragma once
// The two component tables of the game-object utility: which components a component needs on
// the same game object, and which component classes may appear more than once on one game
// object. Both are declared by class name (ComponentRequirement.cpp) and expanded over the class
// registry on the first query, so they cover the classes registered at that time; afterwards
// they are only read. Main thread.
#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <functional>
#include <set>

// Class IDs, ascending, without duplicates.
typedef std::set<int32_t, std::less<int32_t>, STLAllocator<int32_t, kMemBaseObject>> RequiredComponentSet;

// The classes a component of classID needs beside it (declared on the class or on one of its
// bases). A class without an entry gets an empty one. Builds the tables first when needed.
const RequiredComponentSet& GetRequiredComponents(int32_t classID);

// Whether a game object may hold more than one component of exactly classID (not inherited).
// Builds the tables first when needed.
bool IsMultipleAllowed(int32_t classID);
