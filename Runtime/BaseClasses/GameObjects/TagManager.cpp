/*
 * Maps tag numbers and layer indices to names and back through registries shared by the whole
 * process, which the free functions use directly without needing a manager object. The TagManager
 * object is the serialized face of that data: a write collects the user tags and all layer names
 * from the registries, and a read resets them to the defaults and then registers the stored user
 * names on top. Registration keeps the first entry and logs duplicates, so the reset has to come
 * before the stored names.
 */
#include "Runtime/BaseClasses/GameObjects/TagManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <vector>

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
        static TagsAndLayers* registries = new TagsAndLayers();
        return *registries;
    }

    // The lookups return references, so a miss needs a string that outlives the call.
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

// The two maps are filled independently and neither overwrites. After (5, "A"), a call with (9,
// "A") is logged and "A" still gives 5, yet 9 now reads back as "A".
void RegisterTag(uint32_t tag, const std::string& name)
{
    TagsAndLayers& registries = Registries();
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
    // An empty slot counts as free, so registering an empty name leaves the layer open for a later
    // one.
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

// The reference may point into the registry; it dies when RegisterDefaultTagsAndLayers clears the
// map, so copy the name to keep it across a read of the manager.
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
    TagsAndLayers& registries = Registries();
    // Clearing comes first because registration never replaces an entry: old user names would
    // survive and the defaults would be logged as duplicates.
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

namespace
{
    constexpr uint32_t kTagsMetaFlags = 0x800;
    constexpr uint32_t kBuiltinLayerMetaFlags = 0x10;

    // "Builtin Layer %d" for 0-7, "User Layer %d" for 8-31. Static: type trees keep copies, but
    // the names outlive any transfer anyway.
    const char* LayerFieldName(uint32_t layer)
    {
        static char names[kLayerCount][24];
        // Each name is formatted on first use and reused afterwards.
        if (names[layer][0] == 0)
            std::snprintf(names[layer], sizeof(names[layer]), layer < kFirstUserLayer ? "Builtin Layer %u" : "User Layer %u", layer);
        return names[layer];
    }
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);

    std::vector<std::string> tags;
    std::string layers[kLayerCount];
    if constexpr (TransferFunction::kIsWriting)
    {
        const TagsAndLayers& registries = Registries();
        // The map is ordered by number, so the user tags come out in ascending order.
        for (auto it = registries.tagNames.lower_bound(kFirstUserTag); it != registries.tagNames.end() && it->first <= kLastUserTag; ++it)
            tags.push_back(it->second);
        // The array always ends with an empty entry. "A", "B" is written as "A", "B", ""; once
        // read back, the empty name is itself registered as the third tag, so the next write adds
        // no further one.
        if (tags.empty() || !tags.back().empty())
            tags.emplace_back();
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
            layers[layer] = LayerToString(layer);
    }

    transfer.Transfer(tags, "tags", kTagsMetaFlags);
    for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        transfer.Transfer(layers[layer], LayerFieldName(layer), layer < kFirstUserLayer ? kBuiltinLayerMetaFlags : 0);

    if constexpr (TransferFunction::kIsReading)
    {
        RegisterDefaultTagsAndLayers();
        // The number is not stored: position i in the array becomes kFirstUserTag + i.
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);
        // Built-in layer names are transferred but dropped here, so layers below kFirstUserLayer
        // keep the defaults whatever the data says.
        for (uint32_t layer = kFirstUserLayer; layer < kLayerCount; ++layer)
            RegisterLayer(layer, layers[layer]);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

void TagManager::RegisterClass()
{
    // The base class must be registered before the class that names it as its parent.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "TagManager", sizeof(TagManager), &ProduceObject<TagManager>, false);
}

TagManager* FindTagManager()
{
    GameManager* manager = FindGameManager(kTagManagerSlot);
    // The class is checked before the cast; an empty slot or a manager of another class gives
    // null.
    return manager != nullptr && manager->IsDerivedFrom(ClassID(TagManager)) ? static_cast<TagManager*>(manager) : nullptr;
}
