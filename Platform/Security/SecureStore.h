#pragma once
// Stand-in for the platform's secure credential storage: secrets (the remembered login password)
// by key, kept in one file of the user's library folder that only the user may read (mode 0600).
// Each change rewrites the whole file under a temporary name, flushes it and renames it into
// place, so a crash leaves the old or the new file. A secret's content is never logged.
// Main thread only (the game's screens call it); not thread-safe.
//
// File: a header line "#MirelSecureStore1", then one secret per line, "<key as lower-case hex>
// <secret as lower-case hex>\n". A file that does not parse is read as empty (an error line) and
// replaced by the next save.
#include <map>
#include <string>

namespace SecureStore
{
    // The file the secrets live in; empty (the default) means <library>/Security/Credentials,
    // the folder created on the first save. Tests point it at a temporary file.
    void SetStorageFile(const std::string& path);
    std::string GetStorageFile();

    // False (and an error line without the secret) when the file cannot be written.
    bool Save(const std::string& key, const std::string& secret);
    // False when there is no secret for the key (or the file cannot be read).
    bool Load(const std::string& key, std::string& secret);
    // True when nothing is stored for the key afterwards.
    bool Remove(const std::string& key);

    // The file's secrets parsed from its text; false for a text that is not the store's form.
    // Exposed for the fuzz target.
    bool ParseFile(const std::string& text, std::map<std::string, std::string>& secrets);
}

// The game's plug-in entry points (registered with the scripting runtime by name). Texts are
// UTF-8. _secureStoreLoad returns a text the caller does not own, valid until the next call, or
// null when nothing is stored.
extern "C" int _secureStoreSave(const char* key, const char* secret);
extern "C" const char* _secureStoreLoad(const char* key);
extern "C" int _secureStoreRemove(const char* key);
