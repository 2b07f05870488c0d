using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The managed entry points of an OnGUI pass that the engine calls by name around every
    // OnGUI call, and the control IDs and keyboard focus of the GUI state. The skin and layout
    // parts come with the rest of the immediate-mode GUI.
    public class GUIUtility
    {
        // A control ID that stays the same across the events of a frame as long as the controls
        // before it ask in the same order with the same hints.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        // The control with keyboard focus; 0 for none.
        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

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

        // The skin of a slot of the engine's skin table (0: the built-in game skin); null when
        // the slot names no skin.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern GUISkin Internal_LoadSkin(int skinNo);
    }
}
