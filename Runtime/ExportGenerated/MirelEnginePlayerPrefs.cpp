// Internal calls of MirelEngine.PlayerPrefs: text preferences in the platform's store.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/StandIn/PlayerPrefs.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <string>

namespace
{
// Keys name the same entry with "@" or "_".
std::string PreferenceKey(MonoString* key)
{
    std::string text = ScriptingStringToStdString(key);
    std::replace(text.begin(), text.end(), '@', '_');
    return text;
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
    if (UserDefaults::GetString(PreferenceKey(key), value))
        return ScriptingStringNewFromStdString(value);
    return defaultValue;
}

// Always true: a key the store cannot hold is dropped, the script is not told.
MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    PlayerPrefs::SetString(PreferenceKey(key), ScriptingStringToStdString(value));
    return true;
}
}

MIREL_INTERNAL_CALL(PlayerPrefs, DeleteAll, PlayerPrefs_CUSTOM_DeleteAll)
MIREL_INTERNAL_CALL(PlayerPrefs, DeleteKey, PlayerPrefs_CUSTOM_DeleteKey)
MIREL_INTERNAL_CALL(PlayerPrefs, GetString, PlayerPrefs_CUSTOM_GetString)
MIREL_INTERNAL_CALL(PlayerPrefs, TrySetSetString, PlayerPrefs_CUSTOM_TrySetSetString)
