using System;
using MirelEngine;

namespace MirelTests
{
    // Sliders, scrollbars, groups and scroll views called from compiled managed code, one GUI
    // event per call; rects and vectors go in and out through float arrays.
    public static class GUIScrollProbe
    {
        static Rect R(float[] r)
        {
            return new Rect(r[0], r[1], r[2], r[3]);
        }

        static void Put(float[] result, int at, Rect r)
        {
            result[at] = r.x;
            result[at + 1] = r.y;
            result[at + 2] = r.width;
            result[at + 3] = r.height;
        }

        // The GUI's clock stands at the moment (milliseconds from an arbitrary epoch).
        public static void SetClock(double milliseconds)
        {
            EpochClock.Fix(new DateTime(2026, 1, 1).AddMilliseconds(milliseconds));
        }

        public static void ReleaseClock()
        {
            EpochClock.Release();
        }

        // result: the new value, then GUI.changed (1 or 0).
        public static void Slider(float[] position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb,
                                  bool horizontal, int id, float[] result)
        {
            result[0] = GUI.Slider(R(position), value, size, start, end, slider, thumb, horizontal, id);
            result[1] = GUI.changed ? 1 : 0;
        }

        // The public slider forms (a control ID of their own): vertical false gives the
        // horizontal slider. result as for Slider.
        public static void SliderForm(bool vertical, float[] position, float value, float from, float to, GUIStyle slider, GUIStyle thumb,
                                      float[] result)
        {
            if (vertical)
                result[0] = GUI.VerticalSlider(R(position), value, from, to, slider, thumb);
            else
                result[0] = GUI.HorizontalSlider(R(position), value, from, to, slider, thumb);
            result[1] = GUI.changed ? 1 : 0;
        }

        // styles: trough, thumb, minus button, plus button. result as for Slider.
        public static void Scrollbar(float[] position, float value, float size, float from, float to, GUIStyle[] styles, bool horizontal,
                                     float[] result)
        {
            result[0] = GUI.ScrollbarControl(R(position), value, size, from, to, styles[0], styles[1], styles[2], styles[3], horizontal);
            result[1] = GUI.changed ? 1 : 0;
        }

        // The styled scrollbar forms, whose thumb and buttons come from the skin by name.
        public static float NamedScrollbar(GUISkin skin, bool vertical, float[] position, float value, float size, float from, float to, GUIStyle style)
        {
            GUI.skin = skin;
            if (vertical)
                return GUI.VerticalScrollbar(R(position), value, size, from, to, style);
            return GUI.HorizontalScrollbar(R(position), value, size, from, to, style);
        }

        // A group, a control ID taken inside it, and the group ended. content: 0 the shared none,
        // 1 a new content equal to none, 2 a text; style null: the empty style. result: the
        // group's origin in GUI space, the mouse inside it, the ID taken inside.
        public static void Group(float[] position, int content, GUIStyle style, float[] result)
        {
            GUIContent shown = content == 0 ? GUIContent.none : content == 1 ? new GUIContent() : new GUIContent("group");
            GUI.BeginGroup(R(position), shown, style != null ? style : GUIStyle.none);
            Vector2 origin = GUIClip.Unclip(Vector2.zero);
            Vector2 mouse = Event.current.mousePosition;
            int inside = GUIUtility.GetControlID(FocusType.Passive);
            GUI.EndGroup();
            result[0] = origin.x;
            result[1] = origin.y;
            result[2] = mouse.x;
            result[3] = mouse.y;
            result[4] = inside;
        }

        // Whether GUIUtility.mouseUsed is set.
        public static bool MouseUsed()
        {
            return GUIUtility.mouseUsed;
        }

        public static void ClearMouseUsed()
        {
            GUIUtility.mouseUsed = false;
        }

        // One scroll view in the skin (null: as it stands): begun (styles null: the empty style, except the background, which stays
        // absent), optionally scrolled to a rect of its content, ended; then a control ID taken
        // after it. rects: position, view rect, scroll-to rect (width 0: none), a group inside the
        // view in whose space the scroll-to rect is given (width 0: none, the rect is in the
        // view's space). result: the scroll position answered, the content's origin in GUI space,
        // the ID after the view.
        public static void ScrollView(GUISkin skin, float[] rects, float[] scroll, bool alwaysHorizontal, bool alwaysVertical, GUIStyle horizontal,
                                      GUIStyle vertical, GUIStyle background, bool handleWheel, float[] result)
        {
            // The bars' thumbs and buttons are the skin's styles named after the bar.
            if (skin != null)
                GUI.skin = skin;
            Rect position = new Rect(rects[0], rects[1], rects[2], rects[3]);
            Rect view = new Rect(rects[4], rects[5], rects[6], rects[7]);
            Vector2 answered = GUI.BeginScrollView(position, new Vector2(scroll[0], scroll[1]), view, alwaysHorizontal, alwaysVertical,
                                                   horizontal != null ? horizontal : GUIStyle.none, vertical != null ? vertical : GUIStyle.none,
                                                   background);
            Vector2 origin = GUIClip.Unclip(Vector2.zero);
            if (rects[10] != 0)
            {
                bool inGroup = rects[14] != 0;
                if (inGroup)
                    GUI.BeginGroup(new Rect(rects[12], rects[13], rects[14], rects[15]));
                GUI.ScrollTo(new Rect(rects[8], rects[9], rects[10], rects[11]));
                if (inGroup)
                    GUI.EndGroup();
            }
            GUI.EndScrollView(handleWheel);
            result[0] = answered.x;
            result[1] = answered.y;
            result[2] = origin.x;
            result[3] = origin.y;
            result[4] = GUIUtility.GetControlID(FocusType.Passive);
        }

        // EndScrollView without an open view; GUI.ScrollTo outside every view.
        public static void EndScrollViewAlone()
        {
            GUI.EndScrollView();
        }

        // One of the full forms, called as it is (which: 0 group, 1 slider, 2 scrollbar, 3 scroll
        // view begun and ended).
        public static void FullForm(int which)
        {
            Rect r = new Rect(0, 0, 100, 20);
            GUIStyle s = GUIStyle.none;
            if (which == 0)
            {
                GUI.BeginGroup(r, GUIContent.none, s);
                GUI.EndGroup();
            }
            else if (which == 1)
                GUI.Slider(r, 5, 0, 0, 10, s, s, true, 1);
            else if (which == 2)
                GUI.ScrollbarControl(r, 5, 1, 0, 10, s, s, s, s, true);
            else
            {
                GUI.BeginScrollView(r, Vector2.zero, r, false, false, s, s, null);
                GUI.EndScrollView();
            }
        }

        public static void ScrollToOutsideViews()
        {
            GUI.ScrollTo(new Rect(0, 0, 10, 10));
        }
    }
}
