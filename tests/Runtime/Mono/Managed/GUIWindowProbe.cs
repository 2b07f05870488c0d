using System;
using MirelEngine;

namespace MirelTests
{
    // Windows declared and called back from compiled code as scripts and the engine do; what a
    // window function saw is kept in statics. Value types go in and out through float arrays.
    public static class GUIWindowProbe
    {
        // What the window functions do: record only, drag by the whole window, add a plain entry
        // of 50 x 20 to the window's root group (on the layout event), or change the GUI matrix
        // and select another layout cache before recording.
        public const int kRecord = 0, kDrag = 1, kAddEntry = 2, kDisturb = 3;

        public static int calls;
        public static int seenID;
        public static GUISkin seenSkin;
        public static object seenTopLevel;
        public static object addedEntry;

        public static void Reset()
        {
            calls = 0;
            seenID = -1;
            seenSkin = null;
            seenTopLevel = null;
            addedEntry = null;
        }

        public static int Calls() { return calls; }
        public static int SeenID() { return seenID; }
        public static GUISkin SeenSkin() { return seenSkin; }
        public static object SeenTopLevel() { return seenTopLevel; }
        public static object AddedEntry() { return addedEntry; }

        static GUI.WindowContentCallback Function(int mode)
        {
            return delegate(int id)
            {
                calls++;
                seenID = id;
                seenSkin = GUI.skin;
                seenTopLevel = GUILayoutUtility.current.topLevel;
                if (mode == kDrag)
                {
                    GUI.DragWindow();
                }
                else if (mode == kAddEntry && Event.current.type == EventType.Layout)
                {
                    AutoLayoutEntry entry = new AutoLayoutEntry(50, 50, 20, 20, null);
                    entry.stretchWidth = 0;
                    entry.stretchHeight = 0;
                    GUILayoutUtility.current.topLevel.entries.Add(entry);
                    addedEntry = entry;
                }
                else if (mode == kDisturb)
                {
                    GUI.matrix = Matrix4x4.TRS(new Vector3(7, 9, 0), Quaternion.identity, Vector3.one);
                    GUILayoutUtility.SelectLayoutCache(987654, false);
                }
            };
        }

        // A new skin with its built-in styles made, made current as GUI.skin.
        public static GUISkin UseNewSkin()
        {
            GUISkin skin = new GUISkin();
            skin.Apply();
            GUI.skin = skin;
            return skin;
        }

        public static void SetSkin(GUISkin skin)
        {
            GUI.skin = skin;
        }

        public static GUISkin Skin()
        {
            return GUI.skin;
        }

        // One window form: 0 text, 1 image, 2 content, then the same three with the style;
        // the title is "T" (the image forms have none). Answers the rect into result.
        public static void Window(int form, int id, float[] rect, int mode, GUIStyle style, float[] result)
        {
            Rect r = new Rect(rect[0], rect[1], rect[2], rect[3]);
            GUI.WindowContentCallback f = Function(mode);
            Rect answer;
            switch (form)
            {
                case 0: answer = GUI.Window(id, r, f, "T"); break;
                case 1: answer = GUI.Window(id, r, f, (Texture)null); break;
                case 2: answer = GUI.Window(id, r, f, new GUIContent("T")); break;
                case 3: answer = GUI.Window(id, r, f, "T", style); break;
                case 4: answer = GUI.Window(id, r, f, (Texture)null, style); break;
                default: answer = GUI.Window(id, r, f, new GUIContent("T"), style); break;
            }
            result[0] = answer.x;
            result[1] = answer.y;
            result[2] = answer.width;
            result[3] = answer.height;
        }

        public static void MoveWindow(int id, float[] rect)
        {
            GUILayoutUtility.Internal_MoveWindow(id, new Rect(rect[0], rect[1], rect[2], rect[3]));
        }

        // The engine's call-back, as the window list makes it.
        public static void CallWindowDelegate(int mode, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUI.CallWindowDelegate(Function(mode), id, skin, forceRect, width, height, style);
        }

        // The root group of the window's layout cache (the cache made current).
        public static object WindowTopLevel(int id)
        {
            return GUILayoutUtility.SelectLayoutCache(id, true).topLevel;
        }

        public static object CurrentTopLevel()
        {
            return GUILayoutUtility.current.topLevel;
        }

        public static object CurrentGroupStack()
        {
            return GUILayoutUtility.current.layoutGroups;
        }

        public static object CurrentWindows()
        {
            return GUILayoutUtility.current.windows;
        }

        public static GUIStyle GroupStyle(object group)
        {
            return ((AutoLayoutGroup)group).style;
        }

        public static int GroupWindowID(object group)
        {
            return ((AutoLayoutGroup)group).windowID;
        }

        // The window pass bracket around the engine's pass: 0 BeginWindows, 1 EndWindows; the
        // GUI matrix is set to a translation by (3, 4) first. result: the matrix's translation
        // afterwards.
        public static void WindowPass(int which, float[] result)
        {
            GUI.matrix = Matrix4x4.TRS(new Vector3(3, 4, 0), Quaternion.identity, Vector3.one);
            if (which == 0)
                GUI.BeginWindows(0, 0);
            else
                GUI.EndWindows();
            Matrix4x4 after = GUI.matrix;
            result[0] = after.m03;
            result[1] = after.m13;
        }

        public static void ResetMatrix()
        {
            GUI.matrix = Matrix4x4.identity;
        }
    }
}

namespace MirelTests
{
    // An OnGUI script that declares one window with the default skin's window style and no
    // title; its function draws a button (the skin's button style, no text) inside it.
    public class GUIWindowPixelBehaviour : MonoBehaviour
    {
        public static Rect windowRect = new Rect(24, 16, 96, 96);
        public static Rect buttonRect = new Rect(16, 28, 40, 24);
        public static int functionCalls;

        void OnGUI()
        {
            GUI.Window(3, windowRect, DrawWindow, GUIContent.none);
        }

        static void DrawWindow(int id)
        {
            functionCalls++;
            GUI.DoButton(buttonRect, GUIContent.none, GUI.skin.button.m_Ptr);
        }

        public static int FunctionCalls() { return functionCalls; }
    }
}
