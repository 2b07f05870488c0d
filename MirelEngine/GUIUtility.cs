using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The managed entry points of an OnGUI pass that the engine calls by name around every
    // OnGUI call (BeginGUI, EndGUI, EndGUIFromException), and the GUI state's control IDs, hot
    // and keyboard controls, mouse-used flag, text-field input and copy buffer; per-control state
    // objects; the default skin; GUI-to-screen points and pivot rotation and scaling.
    public partial class GUIUtility
    {
        // A control ID that stays the same across the events of a frame as long as the controls
        // before it ask in the same order with the same hints.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        // The same for a control with a rect (kept for keyboard focus of focusable controls).
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(hint, focus, position);
        }

        static int Internal_GetNextControlID2(int hint, FocusType focus, Rect position)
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

        // ---- The OnGUI pass (called by the engine around every OnGUI call) -----------------

        // layoutKind: 0 no automatic layout, 1 the owner's layout, 2 the whole screen's.
        static void BeginGUI(int skinMode, int ownerID, int layoutKind)
        {
            s_SkinMode = skinMode;
            s_OwnerID = ownerID;
            GUI.skin = null;
            if (layoutKind != 0)
            {
                GUILayoutUtility.SelectLayoutCache(ownerID, false);
                GUILayoutUtility.Begin(ownerID);
            }
            GUI.changed = false;
        }

        static void EndGUI(int layoutKind)
        {
            try
            {
                if (GUILayoutUtility.IsLayoutEvent())
                {
                    if (layoutKind == 1)
                        GUILayoutUtility.Layout();
                    else if (layoutKind == 2)
                        GUILayoutUtility.LayoutWholeScreen();
                }
                GUILayoutUtility.SelectLayoutCache(s_OwnerID, false);
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // True when the exception (or its inner exception, one level only) just ended the pass:
        // the engine then ends the pass as it would normally. False: the engine logs it.
        static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIPassExitException) && !(exception.InnerException is GUIPassExitException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        // Ends the GUI pass of the current OnGUI call at once, quietly.
        public static void ExitGUI()
        {
            throw new GUIPassExitException();
        }

        // Raises the argument exception when no OnGUI call is in progress.
        internal static void RequireInsideOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("GUI calls are only allowed inside OnGUI");
        }

        // ---- Control IDs --------------------------------------------------------------------

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(0, focus, position);
        }

        // The content forms take the content's text hash as the hint (0 for no text).
        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.hash, focus);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.hash, focus, position);
        }

        // ---- State objects ------------------------------------------------------------------

        // The object kept for the control ID when it is of exactly this type; otherwise a new
        // one (made with its parameterless constructor) replaces what was kept.
        public static object GetStateObject(Type t, int controlID)
        {
            return GUIStateObjectCache.GetStateObject(t, controlID);
        }

        // The object kept for the control ID when it is of this type or a derived one; null
        // otherwise. Nothing is made.
        public static object FindStateObject(Type t, int controlID)
        {
            return GUIStateObjectCache.FindStateObject(t, controlID);
        }

        // ---- Skins --------------------------------------------------------------------------

        // The skin of the slot the current OnGUI call was started with.
        internal static GUISkin GetDefaultSkin()
        {
            return SkinForMode(s_SkinMode);
        }

        // Null when the slot names no skin.
        internal static GUISkin SkinForMode(int mode)
        {
            return Internal_LoadSkin(mode) as GUISkin;
        }

        // ---- Points and the GUI matrix ------------------------------------------------------

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        // The rect moved to screen space; its size is kept.
        public static Rect GUIToScreenRect(Rect guiRect)
        {
            Vector2 topLeft = GUIToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            guiRect.x = topLeft.x;
            guiRect.y = topLeft.y;
            return guiRect;
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        // Rotates what the GUI draws next by the angle (degrees) about the pivot (GUI space).
        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 around = Matrix4x4.TRS(new Vector3(pivot.x, pivot.y, 0), Quaternion.Euler(0, 0, angle), Vector3.one)
                               * Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = around * matrix;
        }

        // Scales what the GUI draws next about the pivot (GUI space, under the current matrix).
        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.matrix;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 around = Matrix4x4.TRS(new Vector3(pivot.x, pivot.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1))
                               * Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = around * matrix;
        }

        // The object of a slot of the engine's skin table (0: the built-in game skin); null when
        // the slot names none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Object Internal_LoadSkin(int skinNo);
    }
}
