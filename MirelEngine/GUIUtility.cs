using System;

namespace MirelEngine
{
    // The managed entry points of an OnGUI pass that the engine calls by name around every
    // OnGUI call. The skin, layout and control-ID parts come with the immediate-mode GUI.
    public class GUIUtility
    {
        // Set by every BeginGUI: the default skin's slot and the behaviour whose OnGUI runs.
        static int s_SkinMode;
        static int s_OwnerID;

        internal static int SkinMode { get { return s_SkinMode; } }
        internal static int OwnerID { get { return s_OwnerID; } }

        static void BeginGUI(int skinMode, int ownerID, int layoutKind)
        {
            s_SkinMode = skinMode;
            s_OwnerID = ownerID;
        }

        static void EndGUI(int layoutKind)
        {
        }

        // True when the exception (or its inner exception) only ended the pass.
        static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            return exception is GUIPassExitException || exception.InnerException is GUIPassExitException;
        }
    }
}
