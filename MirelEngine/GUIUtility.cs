using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The managed entry points of an OnGUI pass that the engine calls by name around every
    // OnGUI call, and the GUI state's control IDs, hot and keyboard controls, mouse-used flag,
    // text-field input and copy buffer. The skin and layout parts come with the rest of the
    // immediate-mode GUI.
    public partial class GUIUtility
    {
        // A control ID that stays the same across the events of a frame as long as the controls
        // before it ask in the same order with the same hints.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        // The same for a control with a rect (kept for keyboard focus of focusable controls).
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect position);

        // A control ID no control list keeps: each call answers the next one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        // The control that holds the mouse; 0 for none.
        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHotControl(int value);

        // The control with keyboard focus; 0 for none.
        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Set when a GUI control took the mouse in the current event.
        public static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The number of OnGUI calls in progress.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetGUIDepth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        // Whether keys go to a text field (the input manager's flag).
        public static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The system's copy buffer.
        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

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
