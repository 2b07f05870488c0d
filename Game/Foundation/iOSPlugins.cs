using System.Globalization;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Game.Foundation
{
    // The game's native plug-in entry points (the player registers them under these names) and
    // wrappers that call them only on a device: where Application.platform is 0 each wrapper
    // does nothing and answers 0 or null.
    public static class iOSPlugins
    {
        // The device generation as text (the decimal text of iPhoneSettings.generation) and the
        // system's description, filled by DetectDevice.
        public static string GenerationName;
        public static string OperatingSystem;

        // DetectDevice's fixed values. The generation name is the decimal text of a generation
        // code of at most two digits, so the first test (a letter at index 2 of a name longer
        // than 6 characters) never holds and ComposeGeneration alone chooses a mode: "8", the
        // iPhone 4 (the stand-in device), gets the compose sheet (0) on a logical screen below
        // 1024 x 768, every other generation -1.
        const char GenerationMark = 'h';
        const char SystemMarkA = '4';
        const char SystemMarkB = '5';
        const string ComposeGeneration = "8";
        // What GetAgent answers off the device: the plug-in's own answer without an agent file.
        public const string DefaultAgent = "0";

        const int DevicePlatform = 8;

        [DllImport("__Internal")] static extern void _SMSsend(string number, string text, int mode);
        [DllImport("__Internal")] static extern void _Send();
        [DllImport("__Internal")] static extern void _back();
        [DllImport("__Internal")] static extern int _unpause();
        [DllImport("__Internal")] static extern int _checkRotation();
        [DllImport("__Internal")] static extern void _purchaseItem(string product, string user, string game);
        [DllImport("__Internal")] static extern int _getProvider();
        [DllImport("__Internal")] static extern string _getAgent();

        static bool OnDevice()
        {
            return (int)Application.platform != 0;
        }

        public static void SendSms(string number, string text, int mode)
        {
            if (OnDevice())
                _SMSsend(number, text, mode);
        }

        public static void Send()
        {
            if (OnDevice())
                _Send();
        }

        public static void Back()
        {
            if (OnDevice())
                _back();
        }

        // 1 once the compose sheet has finished.
        public static int Unpause()
        {
            return OnDevice() ? _unpause() : 0;
        }

        // -1 portrait, 1 landscape left, 2 landscape right, 0 any other.
        public static int CheckRotation()
        {
            return OnDevice() ? _checkRotation() : 0;
        }

        // Sees every purchase asked for, before the device check (tests).
        internal static System.Action<string, string, string> PurchaseObserver;

        public static void PurchaseItem(string product, string user, string game)
        {
            if (PurchaseObserver != null)
                PurchaseObserver(product, user, game);
            if (OnDevice())
                _purchaseItem(product, user, game);
        }

        // The number of the bundle's provider file, asked only on the device family (8).
        public static int GetProvider()
        {
            return (int)Application.platform == DevicePlatform ? _getProvider() : 0;
        }

        // The bundle's agent text, asked only on the device family (8).
        public static string GetAgent()
        {
            return (int)Application.platform == DevicePlatform ? _getAgent() : DefaultAgent;
        }

        // The SMS mode of this device: 1 the system's SMS application, 0 the compose sheet, -1
        // none.
        public static int DetectDevice()
        {
            GenerationName = iPhoneSettings.generation.ToString(CultureInfo.InvariantCulture);
            if (GenerationName.Length > 6 && GenerationName[2] == GenerationMark)
            {
                OperatingSystem = SystemInfo.operatingSystem;
                if (OperatingSystem != null && OperatingSystem.Length > 10 &&
                    (OperatingSystem[10] == SystemMarkA || OperatingSystem[10] == SystemMarkB))
                    return 1;
                return 0;
            }
            if (GenerationName == ComposeGeneration)
                return ScreenScaler.Width * ScreenScaler.Height < 786432f ? 0 : -1;
            return -1;
        }
    }
}
