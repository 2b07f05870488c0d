using System;
using MirelEngine;

namespace MirelTests
{
    // State-object types: a base, a derived one and one without a parameterless constructor.
    public class GUIPassState
    {
    }

    public class GUIPassDerivedState : GUIPassState
    {
    }

    public class GUIPassStateWithArgument
    {
        public GUIPassStateWithArgument(int unused)
        {
        }
    }

    // The skins, styles, state objects, layout caches and matrix helpers of the GUI pass called
    // from compiled managed code; value types go in and out through float arrays.
    public static class GUIPassProbe
    {
        static readonly Type[] s_StateTypes = { typeof(GUIPassState), typeof(GUIPassDerivedState), typeof(GUIPassStateWithArgument) };

        // A control ID taken through the content forms (withRect: the rect form at 3, 4, 50, 20).
        public static int ContentControlID(string text, bool withRect)
        {
            GUIContent content = new GUIContent(text);
            if (withRect)
                return GUIUtility.GetControlID(content, FocusType.Keyboard, new Rect(3, 4, 50, 20));
            return GUIUtility.GetControlID(content, FocusType.Keyboard);
        }

        // kind: index into the three state types.
        public static object GetState(int kind, int controlID)
        {
            return GUIUtility.GetStateObject(s_StateTypes[kind], controlID);
        }

        public static object FindState(int kind, int controlID)
        {
            return GUIUtility.FindStateObject(s_StateTypes[kind], controlID);
        }

        // A new skin whose custom styles carry these names (a null name: an absent entry).
        public static GUISkin NewSkin(string[] customNames)
        {
            GUISkin skin = new GUISkin();
            if (customNames == null)
                return skin;
            skin.m_CustomStyles = new GUIStyle[customNames.Length];
            for (int i = 0; i < customNames.Length; i++)
            {
                if (customNames[i] == null)
                    continue;
                GUIStyle style = new GUIStyle();
                style.name = customNames[i];
                skin.m_CustomStyles[i] = style;
            }
            return skin;
        }

        public static GUIStyle CustomStyle(GUISkin skin, int index)
        {
            return skin.m_CustomStyles[index];
        }

        public static int CustomStyleCount(GUISkin skin)
        {
            return skin.m_CustomStyles.Length;
        }

        public static GUIStyle FindStyle(GUISkin skin, string name)
        {
            return skin.FindStyle(name);
        }

        public static GUIStyle GetStyle(GUISkin skin, string name)
        {
            return skin.GetStyle(name);
        }

        public static GUIStyle ErrorStyle()
        {
            return GUISkin.error;
        }

        // The skin's font set, then the skin made current.
        public static void MakeCurrent(GUISkin skin, Font font)
        {
            skin.m_Font = font;
            skin.MakeCurrent();
        }

        public static GUISkin CurrentSkin()
        {
            return GUISkin.current;
        }

        public static GUISkin GUISkinProperty()
        {
            return GUI.skin;
        }

        public static void SetGUISkinProperty(GUISkin skin)
        {
            GUI.skin = skin;
        }

        public static GUISkin DefaultSkin()
        {
            return GUIUtility.GetDefaultSkin();
        }

        // A fresh settings object with this stored flash speed, as the GUI reads it.
        public static float FlashSpeed(float stored)
        {
            GUISettings settings = new GUISettings();
            settings.m_CursorFlashSpeed = stored;
            return settings.cursorFlashSpeed;
        }

        // The cursor colour at the moment for a cursor that restarted at the offset, with this
        // stored flash speed and cursor colour (r, g, b, a in colour[0..3]); result: the colour.
        public static void CursorColorAt(float realtime, float offset, float flashSpeed, float[] colour, float[] result)
        {
            GUISettings settings = new GUISettings();
            settings.m_CursorFlashSpeed = flashSpeed;
            settings.m_CursorColor = new Color(colour[0], colour[1], colour[2], colour[3]);
            Color c = GUIStyle.CursorColorAt(realtime, offset, settings);
            result[0] = c.r;
            result[1] = c.g;
            result[2] = c.b;
            result[3] = c.a;
        }

        static Matrix4x4 M(float[] m)
        {
            // Column-major, as the fields stand.
            Matrix4x4 matrix = new Matrix4x4();
            matrix.m00 = m[0]; matrix.m10 = m[1]; matrix.m20 = m[2]; matrix.m30 = m[3];
            matrix.m01 = m[4]; matrix.m11 = m[5]; matrix.m21 = m[6]; matrix.m31 = m[7];
            matrix.m02 = m[8]; matrix.m12 = m[9]; matrix.m22 = m[10]; matrix.m32 = m[11];
            matrix.m03 = m[12]; matrix.m13 = m[13]; matrix.m23 = m[14]; matrix.m33 = m[15];
            return matrix;
        }

        // GUI.matrix = start; then which 0: RotateAroundPivot(values[0], pivot), 1:
        // ScaleAroundPivot((values[0], values[1]), pivot); result: GUI.matrix (16 floats).
        public static void AroundPivot(int which, float[] start, float[] values, float[] pivot, float[] result)
        {
            GUI.matrix = M(start);
            Vector2 p = new Vector2(pivot[0], pivot[1]);
            if (which == 0)
                GUIUtility.RotateAroundPivot(values[0], p);
            else
                GUIUtility.ScaleAroundPivot(new Vector2(values[0], values[1]), p);
            Matrix4x4 after = GUI.matrix;
            for (int i = 0; i < 16; i++)
                result[i] = after[i];
        }

        // GUIUtility.GUIToScreenRect of rect into result.
        public static void ToScreenRect(float[] rect, float[] result)
        {
            Rect r = GUIUtility.GUIToScreenRect(new Rect(rect[0], rect[1], rect[2], rect[3]));
            result[0] = r.x;
            result[1] = r.y;
            result[2] = r.width;
            result[3] = r.height;
        }

        // An exception whose exit exception (or plain one) sits depth levels of inner exceptions
        // down; null for depth -1.
        public static Exception MakeException(int depth, bool exit)
        {
            if (depth < 0)
                return null;
            Exception e = exit ? (Exception)new GUIPassExitException() : new InvalidOperationException("plain");
            for (int i = 0; i < depth; i++)
                e = new InvalidOperationException("wrapper", e);
            return e;
        }

        // The owner's layout cache made current, as EndGUI and the window calls select it.
        public static object SelectLayoutCache(int id, bool isWindow)
        {
            return GUILayoutUtility.SelectLayoutCache(id, isWindow);
        }

        public static object CurrentTopLevel()
        {
            return GUILayoutUtility.current.topLevel;
        }

        public static object CacheTopLevel(object cache)
        {
            return ((AutoLayoutCache)cache).topLevel;
        }

        public static int CurrentWindowCount()
        {
            return GUILayoutUtility.current.windows.entries.Count;
        }

        // Puts a plain entry (not a group) among the current windows: laying them out raises.
        public static void AddPlainWindowEntry()
        {
            GUILayoutUtility.current.windows.entries.Add(new AutoLayoutEntry(0, 0, 0, 0, null));
        }

        // Draws the style for a control with no content at all.
        public static void DrawWithoutContent(GUIStyle style)
        {
            style.Draw(new Rect(0, 0, 10, 10), null, 5);
        }

        public static bool GUIChanged()
        {
            return GUI.changed;
        }

        public static void SetGUIChanged(bool value)
        {
            GUI.changed = value;
        }
    }

    // An OnGUI script that runs a pass as steered: mode 0 records the skin and returns, 1 leaves
    // through GUIUtility.ExitGUI, 2 raises a plain exception, 3 installs a skin of its own (which
    // the next pass must replace by the default skin).
    public class GUIPassBehaviour : MonoBehaviour
    {
        public static int mode;
        public static int passes;
        public static GUISkin seenSkin;
        public static bool seenChanged;
        public static bool ranPastExit;

        public static void Reset(int newMode)
        {
            mode = newMode;
            passes = 0;
            seenSkin = null;
            seenChanged = true;
            ranPastExit = false;
        }

        public static int Passes() { return passes; }
        public static GUISkin SeenSkin() { return seenSkin; }
        public static bool SeenChanged() { return seenChanged; }
        public static bool RanPastExit() { return ranPastExit; }

        void OnGUI()
        {
            passes++;
            seenSkin = GUI.skin;
            seenChanged = GUI.changed;
            GUI.changed = true;
            if (mode == 1)
            {
                GUIUtility.ExitGUI();
                ranPastExit = true;
            }
            else if (mode == 2)
            {
                throw new InvalidOperationException("the GUI pass probe raised");
            }
            else if (mode == 3)
            {
                GUI.skin = GUIPassProbe.NewSkin(null);
            }
        }
    }
}
