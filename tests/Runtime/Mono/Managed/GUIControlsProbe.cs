using System;
using MirelEngine;

namespace MirelTests
{
    // The basic controls, toolbars and selection grids called from compiled managed code, one
    // event per call, as an OnGUI script calls them; rects go in and out as float arrays.
    public static class GUIControlsProbe
    {
        static GUISkin s_Skin;
        static bool s_Changed;

        static Rect ToRect(float[] values)
        {
            return GUIBindingsProbe.R(values);
        }

        static string[] Texts(int count)
        {
            string[] texts = new string[count];
            for (int i = 0; i < count; i++)
                texts[i] = "";
            return texts;
        }

        // The skin the calls below install first: its button and box styles, and its custom
        // styles (null: none).
        public static void UseSkin(GUIStyle button, GUIStyle box, GUIStyle[] custom)
        {
            s_Skin = new GUISkin();
            s_Skin.m_Button = button;
            s_Skin.m_Box = box;
            if (custom != null)
                s_Skin.m_CustomStyles = custom;
        }

        // A style of the name (for the custom styles and the toolbar's own style).
        public static GUIStyle NamedStyle(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        // GUI.changed as the last toolbar or grid call left it.
        public static bool Changed()
        {
            return s_Changed;
        }

        // A toolbar of count empty cells; style null: the skin's button style.
        public static int Toolbar(float[] position, int selected, int count, GUIStyle style)
        {
            GUI.skin = s_Skin;
            int result = style == null ? GUI.Toolbar(ToRect(position), selected, Texts(count))
                                       : GUI.Toolbar(ToRect(position), selected, Texts(count), style);
            s_Changed = GUI.changed;
            return result;
        }

        // A selection grid of count empty cells in the skin's button style.
        public static int SelectionGrid(float[] position, int selected, int count, int columns)
        {
            GUI.skin = s_Skin;
            int result = GUI.SelectionGrid(ToRect(position), selected, Texts(count), columns);
            s_Changed = GUI.changed;
            return result;
        }

        public static bool RepeatButton(float[] position)
        {
            GUI.skin = s_Skin;
            return GUI.RepeatButton(ToRect(position), "");
        }

        // A box in the skin's box style, then the control ID of the control after it.
        public static int BoxThenControl(float[] position)
        {
            GUI.skin = s_Skin;
            GUI.Box(ToRect(position), "");
            return GUIUtility.GetControlID(FocusType.Plain);
        }

        // Where an image of the aspect lands in the scale mode and the part of it drawn; false for
        // a mode that draws nothing.
        public static bool ScaledRects(float[] position, int scaleMode, float imageAspect, float[] screenRect, float[] sourceRect)
        {
            Rect screen, source;
            bool draws = GUI.ScaledTextureRects(ToRect(position), (ImageScaleMode)scaleMode, imageAspect, out screen, out source);
            GUIBindingsProbe.Put(screen, screenRect);
            GUIBindingsProbe.Put(source, sourceRect);
            return draws;
        }

        // GUI.DrawTexture without an image: the engine reports the missing texture when the call
        // reaches it. Answers what was raised, or null.
        public static Exception DrawTextureWithoutImage(float[] position, int scaleMode, float imageAspect)
        {
            try
            {
                GUI.DrawTexture(ToRect(position), null, (ImageScaleMode)scaleMode, true, imageAspect);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }
    }

    // An OnGUI script of a player level: a button that steps the selection of a toolbar below it,
    // both in the default skin.
    public class GUIControlsBehaviour : MonoBehaviour
    {
        public static readonly Rect buttonRect = new Rect(10, 10, 120, 40);
        public static readonly Rect toolbarRect = new Rect(20, 180, 240, 40);
        static readonly string[] s_Cells = { "A", "B", "C" };
        static int s_Selected;
        static int s_Clicks;

        public static void Reset()
        {
            s_Selected = 0;
            s_Clicks = 0;
        }

        public static int Clicks() { return s_Clicks; }
        public static int Selected() { return s_Selected; }

        void OnGUI()
        {
            if (GUI.Button(buttonRect, "Next"))
            {
                s_Clicks++;
                s_Selected = (s_Selected + 1) % s_Cells.Length;
            }
            s_Selected = GUI.Toolbar(toolbarRect, s_Selected, s_Cells);
        }
    }
}
