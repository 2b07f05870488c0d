#pragma once
// The two process-wide registries of names that older serialized data may use: field renames
// per class, and type renames. Classes enter their field renames from their init callbacks; the
// persistent manager enters the type renames when it is created (RegisterPersistentTypeRenames).
// This player reads only data of its own layout, so nothing converts by them yet; the lookups
// are there for a converting reader and for tests.
//
// Names are held by pointer, never copied: pass string literals (or other strings that live for
// the whole process). Main thread, during start-up; no lock.
#include "Runtime/Allocator/STLAllocator.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// (class name, new field name), ordered by class name, then field name, byte-wise.
struct FieldRenameKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int byClass = std::strcmp(a.first, b.first);
        return byClass != 0 ? byClass < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::set<const char*, CStringLess, STLAllocator<const char*, kMemSerialization>> OldFieldNameSet;
typedef std::map<std::pair<const char*, const char*>, OldFieldNameSet, FieldRenameKeyLess,
                 STLAllocator<std::pair<const std::pair<const char*, const char*>, OldFieldNameSet>, kMemSerialization>> FieldRenameMap;
// Old type name to new type name; entries of one old name keep their registration order.
typedef std::multimap<const char*, const char*, CStringLess,
                      STLAllocator<std::pair<const char* const, const char*>, kMemSerialization>> TypeRenameMap;

// Adds oldFieldName to the old names of (className, newFieldName); a name already there is not
// added twice.
void RegisterFieldRename(const char* className, const char* oldFieldName, const char* newFieldName);
// Appends one (old type name, new type name) entry.
void RegisterTypeRename(const char* oldTypeName, const char* newTypeName);
// The engine's type renames, in their order (the persistent manager's start-up).
void RegisterPersistentTypeRenames();

const FieldRenameMap& GetFieldRenames();
const TypeRenameMap& GetTypeRenames();
// The old names registered for a field of a class, or null.
const OldFieldNameSet* FindOldFieldNames(const char* className, const char* newFieldName);
