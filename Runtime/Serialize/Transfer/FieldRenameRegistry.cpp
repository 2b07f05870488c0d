/*
 * Holds two process-wide name maps behind accessor functions and fills them through the two
 * register functions. Field renames are keyed by class and new field name, each key holding a set
 * of old names; type renames run from old name to new. The registries only store and look up, and
 * leave converting data to the caller.
 */
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"

namespace
{
    // Built on first use (empty), freed at process exit.
    FieldRenameMap& FieldRenames()
    {
        static FieldRenameMap renames;
        return renames;
    }

    TypeRenameMap& TypeRenames()
    {
        static TypeRenameMap renames;
        return renames;
    }
}

void RegisterFieldRename(const char* className, const char* oldFieldName, const char* newFieldName)
{
    // Indexing creates the set on first use. Registering old names "a" and then "b" for one class
    // and new field leaves a single key holding both.
    FieldRenames()[std::make_pair(className, newFieldName)].insert(oldFieldName);
}

void RegisterTypeRename(const char* oldTypeName, const char* newTypeName)
{
    // A multimap inserts after the entries with an equal key: registration order is kept.
    TypeRenames().emplace(oldTypeName, newTypeName);
}

void RegisterPersistentTypeRenames()
{
    // Literals meet the pointer lifetime rule. Row order matters where an old name repeats:
    // "Vector3f" lists "Vector2f" before "Vector4f". A second call would append every row again.
    static const char* const kRenames[][2] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>"},
        {"PPtr<FileTexture>", "PPtr<Texture2D>"},
        {"PPtr<FileTexture>", "PPtr<Texture>"},
        {"PPtr<Animation>", "PPtr<AnimationClip>"},
        {"PPtr<GOComponent>", "PPtr<Component>"},
        {"PPtr<Script>", "PPtr<TextAsset>"},
        {"UniqueIdentifier", "GUID"},
        {"Vector3f", "Vector2f"},
        {"Vector3f", "Vector4f"},
        {"vector_set", "set"},
        {"vector_map", "map"},
        {"map", "vector"},
        {"set", "vector"},
        {"list", "vector"},
        {"deque", "vector"},
        {"dynamic_array", "vector"},
        {"TypelessData", "dynamic_array"},
        {"tricky_vector", "vector"},
        {"PPtr<DataTemplate>", "PPtr<Prefab>"},
        {"PPtr<EditorExtension>", "PPtr<Object>"},
        {"GUIStyle", "vector"},
        {"Generic Mono", "GUIStyle"},
        {"Generic Mono", "RectOffset"},
        {"Generic Mono", "GUIStyleState"},
        {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
        {"PPtr<$Font>", "PPtr<Font>"},
    };
    for (const auto& rename : kRenames)
        RegisterTypeRename(rename[0], rename[1]);
}

const FieldRenameMap& GetFieldRenames()
{
    return FieldRenames();
}

const TypeRenameMap& GetTypeRenames()
{
    return TypeRenames();
}

const OldFieldNameSet* FindOldFieldNames(const char* className, const char* newFieldName)
{
    // Uses find because indexing would insert an empty set for an unknown field.
    const FieldRenameMap& renames = FieldRenames();
    const auto found = renames.find(std::make_pair(className, newFieldName));
    return found != renames.end() ? &found->second : nullptr;
}
