#pragma once
// The fields of the given names of a managed class, found by name once per class and thread.
// Internal calls read and write fields of their managed objects (a record pointer, a flag, the
// parts of a GUIContent); the finaliser thread reaches some of them through Cleanup calls, so
// each thread keeps its own small cache of the classes it met last. A class that is not cached
// (first use, or a reloaded engine module bringing new classes) is looked up again.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

template<int Count>
class ManagedFieldTable
{
public:
    explicit ManagedFieldTable(const char* const (&names)[Count])
    {
        for (int i = 0; i < Count; ++i)
            m_Names[i] = names[i];
    }

    // The fields of the object's class in the order of the names, null for a missing one
    // (object not null). Valid while the class lives.
    MonoClassField* const* FieldsOf(MonoObject* object) const
    {
        struct Entry
        {
            const ManagedFieldTable* table;
            MonoClass* klass;
            MonoClassField* fields[Count];
        };
        constexpr int kEntries = 8;
        thread_local Entry cache[kEntries] = {};
        thread_local int next = 0;
        MonoClass* klass = mono_object_get_class(object);
        for (Entry& entry : cache)
            if (entry.klass == klass && entry.table == this)
                return entry.fields;
        Entry& entry = cache[next];
        next = (next + 1) % kEntries;
        entry.table = this;
        entry.klass = klass;
        for (int i = 0; i < Count; ++i)
            entry.fields[i] = mono_class_get_field_from_name(klass, m_Names[i]);
        return entry.fields;
    }

private:
    const char* m_Names[Count];
};
