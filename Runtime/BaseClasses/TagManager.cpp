/*
 * Keeps the process-wide tables that map tag names to numbers, layer names to indices, and both
 * back again. RegisterDefaultTagsAndLayers empties them and enters the built-in names; RegisterTag
 * and RegisterLayer add more, and an entry that exists is kept. The tables live outside the
 * TagManager object, so lookups work without one. Nothing here locks, so registration must not
 * overlap with other use on another thread.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Utilities/Logging.h"

#include <map>

namespace
{
    // The four engine-wide registries. Built on first use; they live until the process ends.
    struct TagsAndLayers
    {
        std::map<std::string, uint32_t> tags;        // tag name -> number
        std::map<uint32_t, std::string> tagNames;    // number -> tag name
        std::map<std::string, uint32_t> layers;      // layer name -> index
        std::string layerNames[kLayerCount];         // empty = no name
    };

    TagsAndLayers& Registries()
    {
        // Never deleted, so lookups made while statics are being destroyed at exit still find the
        // tables.
        static TagsAndLayers* registries = new TagsAndLayers();
        return *registries;
    }

    const std::string& EmptyName()
    {
        static const std::string* empty = new std::string();
        return *empty;
    }

    // Duplicate registrations are information, with the tag manager as context when it exists.
    void LogDuplicate(const std::string& text)
    {
        TagManager* manager = FindTagManager();
        MIREL_LOG_ENTRY(text, kLogModeInfo, manager != nullptr ? manager->GetInstanceID() : 0);
    }
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    TagsAndLayers& registries = Registries();
    // The two maps are filled independently. If 100 and 101 are free, registering "Enemy" as 100
    // and then as 101 logs a duplicate and keeps "Enemy" -> 100, yet still adds 101 -> "Enemy".
    if (!registries.tags.emplace(name, tag).second && !name.empty())
        LogDuplicate("Default GameObject Tag: " + name + " already registered");
    if (!registries.tagNames.emplace(tag, name).second)
        LogDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(uint32_t layer, const std::string& name)
{
    if (layer >= kLayerCount)
    {
        AssertString("Layer index out of bounds");
        return;
    }
    TagsAndLayers& registries = Registries();
    if (!registries.layers.emplace(name, layer).second && !name.empty())
        LogDuplicate("Default GameObject BitMask: " + name + " already registered");
    // An empty string marks a free slot, so registering an empty name leaves the index open for a
    // later one.
    if (registries.layerNames[layer].empty())
        registries.layerNames[layer] = name;
    else
        LogDuplicate("Default GameObject BitMask for name: " + name + " already registered");
}

int StringToTag(const std::string& name)
{
    const TagsAndLayers& registries = Registries();
    auto found = registries.tags.find(name);
    return found != registries.tags.end() ? static_cast<int>(found->second) : -1;
}

// The reference points into the map; it survives later registrations but not the clearing in
// RegisterDefaultTagsAndLayers.
const std::string& TagToString(uint32_t tag)
{
    const TagsAndLayers& registries = Registries();
    auto found = registries.tagNames.find(tag);
    return found != registries.tagNames.end() ? found->second : EmptyName();
}

const std::string& LayerToString(uint32_t layer)
{
    if (layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return EmptyName();
    }
    return Registries().layerNames[layer];
}

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void TagManager::RegisterDefaultTagsAndLayers()
{
    // All four tables are emptied first, since a leftover entry would win over a default. Names
    // registered before this call are lost.
    TagsAndLayers& registries = Registries();
    registries.tags.clear();
    registries.tagNames.clear();
    registries.layers.clear();
    for (std::string& name : registries.layerNames)
        name.clear();

    RegisterTag(kUntagged, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    RegisterLayer(kDefaultLayer, "Default");
    RegisterLayer(kTransparentFXLayer, "TransparentFX");
    RegisterLayer(kIgnoreRaycastLayer, "Ignore Raycast");
    RegisterLayer(kWaterLayer, "Water");
}

void TagManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "TagManager", sizeof(TagManager), &ProduceObject<TagManager>, false);
}

TagManager* FindTagManager()
{
    GameManager* manager = FindGameManager(kTagManagerSlot);
    // The type is tested before the cast, so a manager of another class in the slot reads as null.
    return manager != nullptr && manager->IsDerivedFrom(ClassID(TagManager)) ? static_cast<TagManager*>(manager) : nullptr;
}
