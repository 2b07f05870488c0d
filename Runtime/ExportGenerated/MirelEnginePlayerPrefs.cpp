// Internal calls of MirelEngine.PlayerPrefs: text preferences in the platform's store.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
// The preferences map every key ("@" reads as "_") themselves.
std::string PreferenceKey(MonoString* key)
{
    return ScriptingStringToStdString(key);
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(PreferenceKey(key));
}

MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    std::string value;
    if (PlayerPrefs::GetStoredString(PreferenceKey(key), value))
        return ScriptingStringNewFromStdString(value);
    return defaultValue;
}

// The preferences' answer, which is true: the store holds any key.
MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(PreferenceKey(key), ScriptingStringToStdString(value)) ? 1 : 0;
}
}

MIREL_INTERNAL_CALL(PlayerPrefs, DeleteAll, PlayerPrefs_CUSTOM_DeleteAll)
MIREL_INTERNAL_CALL(PlayerPrefs, DeleteKey, PlayerPrefs_CUSTOM_DeleteKey)
MIREL_INTERNAL_CALL(PlayerPrefs, GetString, PlayerPrefs_CUSTOM_GetString)
MIREL_INTERNAL_CALL(PlayerPrefs, TrySetSetString, PlayerPrefs_CUSTOM_TrySetSetString)
