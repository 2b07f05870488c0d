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

// The store's answer: false for a key it cannot hold (one with a line break), so that the
// script is told (PreferencesException) rather than losing the value unnoticed.
MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(PreferenceKey(key), ScriptingStringToStdString(value)) ? 1 : 0;
}
}

MIREL_INTERNAL_CALL(PlayerPrefs, DeleteAll, PlayerPrefs_CUSTOM_DeleteAll)
MIREL_INTERNAL_CALL(PlayerPrefs, DeleteKey, PlayerPrefs_CUSTOM_DeleteKey)
MIREL_INTERNAL_CALL(PlayerPrefs, GetString, PlayerPrefs_CUSTOM_GetString)
MIREL_INTERNAL_CALL(PlayerPrefs, TrySetSetString, PlayerPrefs_CUSTOM_TrySetSetString)
