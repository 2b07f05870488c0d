using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Game.Foundation
{
    // The platform's secure credential storage (the remembered login password), reached through
    // the player's plug-in entries. A host without them (a runtime with no player) stores
    // nothing: a save is refused with a warning and a load finds nothing. Secrets are never
    // logged. Main thread only.
    public static class SecureCredentials
    {
        [DllImport("__Internal")] static extern int _secureStoreSave(string key, string secret);
        [DllImport("__Internal")] static extern IntPtr _secureStoreLoad(string key);
        [DllImport("__Internal")] static extern int _secureStoreRemove(string key);

        public static bool Save(string key, string secret)
        {
            try
            {
                return _secureStoreSave(key, secret ?? "") != 0;
            }
            catch (EntryPointNotFoundException)
            {
                Debug.LogWarning("No credential store: the secret of " + key + " is not kept");
                return false;
            }
        }

        // The secret, or null when none is stored.
        public static string Load(string key)
        {
            try
            {
                IntPtr text = _secureStoreLoad(key);
                return text == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(text);
            }
            catch (EntryPointNotFoundException)
            {
                return null;
            }
        }

        public static bool Remove(string key)
        {
            try
            {
                return _secureStoreRemove(key) != 0;
            }
            catch (EntryPointNotFoundException)
            {
                return true;
            }
        }
    }
}
