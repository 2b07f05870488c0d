// GUIUtility.Internal_LoadSkin: the skins the managed GUI asks for by slot. Slot 0 is the
// built-in game skin, "GameSkin/GameSkin.guiskin" of the built-in resources (a script object of
// MirelEngine.GUISkin); nothing fills slots 1 and 2.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <cstdint>

namespace
{
constexpr int kSkinSlotCount = 3;
const char* const kGameSkinResourceName = "GameSkin/GameSkin.guiskin";

// Instance IDs by slot, all 0 until the first request; lives for the process. Main thread only.
int32_t g_SkinTable[kSkinSlotCount] = {};

// The object of an instance ID: live in the instance-ID map, else loaded from its file; null
// for 0 and for an object that is gone for good.
Object* SkinObjectForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = Object::FindByInstanceID(instanceID))
        return live;
    return LoadObjectForInstanceID(instanceID);
}

// Null for a slot that names no skin (slots 1 and 2, or a missing built-in skin).
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int slot)
{
    if (slot < 0 || slot >= kSkinSlotCount)
        RaiseIndexOutOfRangeExceptionFormat("GUI skin slot %d is not in 0 to %d", slot, kSkinSlotCount - 1);
    // Re-filled whenever the built-in skin is no longer live or loadable (unloaded, say).
    if (SkinObjectForInstanceID(g_SkinTable[0]) == nullptr)
    {
        Object* skin = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), kGameSkinResourceName);
        g_SkinTable[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    Object* skin = SkinObjectForInstanceID(g_SkinTable[slot]);
    return skin != nullptr ? GetScriptingWrapper(skin) : nullptr;
}
}

MIREL_INTERNAL_CALL(GUIUtility, Internal_LoadSkin, GUIUtility_CUSTOM_Internal_LoadSkin)
