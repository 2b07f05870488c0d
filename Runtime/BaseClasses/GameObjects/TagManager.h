#pragma once
// Tags and layers. A tag is a small number with a name (0-7 built in, user tags from 20000 up);
// a layer is an index 0-31 (0-7 built in, 8-31 user layers) with an optional name. The names
// live in engine-wide registries that exist before any TagManager does; the TagManager (a
// global game manager, slot 2) reads and writes them as its serialized data, and a read resets
// them to the built-ins first. Main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>

enum BuiltinTag : uint32_t
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum BuiltinLayer : uint32_t
{
    kDefaultLayer = 0,
    kTransparentFXLayer = 1,
    kIgnoreRaycastLayer = 2,
    kWaterLayer = 4,
    kFirstUserLayer = 8,
    kLayerCount = 32,
};

// Registers name <-> tag number. A name or number that is there already is reported (log mode
// 4) and the existing entry kept.
void RegisterTag(uint32_t tag, const std::string& name);
// Registers name -> layer and, when the layer has no name yet, its name. Duplicates are
// reported (log mode 4); the existing entries are kept.
void RegisterLayer(uint32_t layer, const std::string& name);
// The tag number of a name, or -1.
int StringToTag(const std::string& name);
// The tag's name; one static empty string for an unregistered number.
const std::string& TagToString(uint32_t tag);
// The layer's name for 0-31; larger indexes log "Layer index out of bounds" and give a static
// empty string.
const std::string& LayerToString(uint32_t layer);

class TagManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(TagManager);

    TagManager(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }

    // The engine-wide registries: "tags" (the names of tags 20000-30000, ending with an empty
    // name), "Builtin Layer 0-7" and "User Layer 8-31". A read starts from the built-ins again
    // (the built-in layer names always win) and registers what the data holds.
    DECLARE_OBJECT_SERIALIZE()

    // Clears the four registries, then registers the built-in tags and layers.
    static void RegisterDefaultTagsAndLayers();

    static void RegisterClass();
};

// The tag manager in slot 2, or null.
TagManager* FindTagManager();
