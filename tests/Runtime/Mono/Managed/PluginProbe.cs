using System;
using System.Runtime.InteropServices;

namespace MirelTests
{
    // Platform-invoke calls into the player's plug-in entry points, as the game makes them.
    public static class PluginProbe
    {
        [DllImport("__Internal")]
        static extern int _unpause();

        [DllImport("__Internal")]
        static extern int _checkRotation();

        [DllImport("__Internal")]
        static extern string _getAgent();

        [DllImport("__Internal")]
        static extern void _SMSsend(string number, string text, int mode);

        // The same entry point for a method of its own: the runtime binds an entry point to a
        // method at the method's first call, so this one is first called after the entry point
        // has been registered again.
        [DllImport("__Internal", EntryPoint = "_checkRotation")]
        static extern int _checkRotationOnceReplaced();

        [DllImport("__Internal")]
        static extern int _neverRegistered();

        public static int Unpause()
        {
            return _unpause();
        }

        public static int CheckRotation()
        {
            return _checkRotation();
        }

        public static int CheckRotationOnceReplaced()
        {
            return _checkRotationOnceReplaced();
        }

        // The agent text through the runtime's marshalling (which frees the plug-in's copy).
        public static string Agent()
        {
            return _getAgent();
        }

        public static void SendSms()
        {
            _SMSsend("0123", "text", 0);
        }

        public static string CallUnregistered()
        {
            try
            {
                return "returned " + _neverRegistered();
            }
            catch (EntryPointNotFoundException)
            {
                return "EntryPointNotFoundException";
            }
            catch (DllNotFoundException)
            {
                return "DllNotFoundException";
            }
        }
    }
}
