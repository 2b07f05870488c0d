using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace MirelEngine
{
    // What the engine hands a registered log callback: the entry's text, its stack trace and its
    // type.
    public delegate void LogCallback(string condition, string stackTrace, LogType type);

    // The player's global state: quitting, levels and their loading, versions, folders, frame
    // rate, screenshots, the log callback, calls out to a hosting page and the user's permissions.
    public sealed class Application
    {
        // The callback the engine's log forwarder reaches through CallLogCallback; null for none.
        static LogCallback s_LogCallback;

        public Application()
        {
        }

        // Asks the player to quit after this frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        // Takes back a quit asked for in this frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        // The build index of the level loaded last.
        public static extern int loadedLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string loadedLevelName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Replaces the scene with the level at the build index at the start of the next frame.
        public static AsyncOperation LoadLevel(int index)
        {
            return LoadLevelAsync(null, index, false, true);
        }

        // The same for the level of that name (any case).
        public static AsyncOperation LoadLevel(string name)
        {
            return LoadLevelAsync(name, -1, false, true);
        }

        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        // Adds the level to the current scene at the start of the next frame.
        public static AsyncOperation LoadLevelAdditive(int index)
        {
            return LoadLevelAsync(null, index, true, true);
        }

        public static AsyncOperation LoadLevelAdditive(string name)
        {
            return LoadLevelAsync(name, -1, true, true);
        }

        // monoLevelName: the level's name (index -1), or null to load by build index. Every form
        // answers the load's operation, or null when the level cannot be found (logged).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        public static extern bool isLoadingLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int levelCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // How much of a streamed level has arrived (0 to 1); every level of the player is there.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevelByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        public static extern int streamedBytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool isEditor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool isWebPlayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static bool isPlayer
        {
            get { return !isEditor; }
        }

        public static extern RuntimePlatform platform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Writes a PNG of the frame into the documents folder at the end of this frame; superSize
        // (clamped to 0..16) renders it that many times larger.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The object outlives the following single level loads; null is ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public static extern string dataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string streamingAssetsPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The user's documents folder (made when missing); empty when it cannot be made.
        public static extern string persistentDataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string temporaryCachePath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string srcValue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string absoluteURL
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static string absoluteUrl
        {
            get { return absoluteURL; }
        }

        // Calls the function of the hosting page with the arguments; this player has no page,
        // so the call is only logged.
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(PageScriptCallText(functionName, args));
        }

        // Runs the script text on the hosting page (only logged here), ended with ';'.
        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExternalCall(string script);

        // The page script's call of the function with the arguments as literals: "f(1, \"a\");".
        internal static string PageScriptCallText(string name, object[] args)
        {
            StringBuilder text = new StringBuilder();
            text.Append(name);
            text.Append('(');
            int count = args != null ? args.Length : 0;
            for (int i = 0; i < count; ++i)
            {
                if (i != 0)
                    text.Append(", ");
                text.Append(ToPageScriptLiteral(args[i]));
            }
            text.Append(')');
            text.Append(';');
            return text.ToString();
        }

        // The value as a literal of the page's script language.
        internal static string ToPageScriptLiteral(object o)
        {
            if (o == null)
                return "null";
            if (o is string)
            {
                string text = ((string)o).Replace("\\", "\\\\").Replace("\"", "\\\"").Replace("\n", "\\n");
                return "\"" + text + "\"";
            }
            if (o is int || o is short || o is uint || o is ushort || o is byte)
                return o.ToString();
            if (o is float)
                return ((float)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is double)
                return ((double)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is char)
            {
                char c = (char)o;
                if (c == '"')
                    return "\"\\\"\"";
                return "\"" + c.ToString() + "\"";
            }
            IList list = o as IList;
            if (list != null)
            {
                StringBuilder text = new StringBuilder();
                text.Append('[');
                int count = list.Count;
                for (int i = 0; i < count; ++i)
                {
                    if (i != 0)
                        text.Append(", ");
                    text.Append(ToPageScriptLiteral(list[i]));
                }
                text.Append(']');
                return text.ToString();
            }
            return ToPageScriptLiteral(o.ToString());
        }

        public static extern string mirelVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The engine version the player's data was built with, as a comparable number.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildMirelVersion();

        // A version text ("4.0.0r7") as a comparable number.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericMirelVersion(string version);

        public static extern bool webSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string webSecurityHostUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Hands the URL to the system to open.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        // Ends the process on purpose: modes 0 and 2 at once, mode 1 logs a fatal error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        // Frames per second asked for; -1 is the platform's choice.
        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern SystemLanguage systemLanguage
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Every log entry reaches the callback on the main thread; null removes it.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // The same, from whatever thread logs: the callback must be safe there.
        public static void RegisterLogCallbackAnyThread(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        // Called by the engine for each log entry while a callback is registered.
        static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback callback = s_LogCallback;
            if (callback != null)
                callback(logString, stackTrace, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLogCallbackDefined(bool defined, bool threaded);

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern NetworkReachability internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Asks the user for the modes; done at once when they are granted already.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        // The authorization dialog's answer.
        internal static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetUserAuthorizationRequestMode_Internal();

        internal static UserAuthorization userAuthorizationRequestMode
        {
            get { return (UserAuthorization)GetUserAuthorizationRequestMode_Internal(); }
        }
    }
}
