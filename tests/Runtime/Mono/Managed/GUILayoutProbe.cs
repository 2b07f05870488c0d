using System;
using MirelEngine;

namespace MirelTests
{
    // Layout trees built from float arrays and the layout's passes run on them from compiled
    // code, as the layout calls them; results go out through float arrays.
    public static class GUILayoutProbe
    {
        // Floats per child in Group's children array.
        public const int kChildFields = 11;

        // A group (vertical or side by side) with the style (null: the empty style) and spacing,
        // holding one child per
        // kChildFields floats: minimum width, maximum width, minimum height, maximum height,
        // stretch width, stretch height, margin left, right, top, bottom, and 1 for a spacer
        // (which has the space style and no margins) or 2 for a nested empty group.
        public static object Group(bool vertical, GUIStyle look, float spacing, float[] children)
        {
            AutoLayoutGroup group = new AutoLayoutGroup();
            group.isVertical = vertical;
            group.style = look != null ? look : GUIStyle.none;
            group.spacing = spacing;
            for (int at = 0; at + kChildFields <= children.Length; at += kChildFields)
                group.entries.Add(Child(children, at));
            return group;
        }

        static AutoLayoutEntry Child(float[] c, int at)
        {
            if (c[at + 10] == 1)
            {
                AutoLayoutEntry spacer = new AutoLayoutEntry(c[at], c[at + 1], c[at + 2], c[at + 3], GUILayoutUtility.spaceStyle);
                spacer.stretchWidth = (int)c[at + 4];
                spacer.stretchHeight = (int)c[at + 5];
                return spacer;
            }
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            style.stretchHeight = false;
            style.margin.left = (int)c[at + 6];
            style.margin.right = (int)c[at + 7];
            style.margin.top = (int)c[at + 8];
            style.margin.bottom = (int)c[at + 9];
            AutoLayoutEntry entry = c[at + 10] == 2 ? new AutoLayoutGroup() : new AutoLayoutEntry(0, 0, 0, 0, null);
            entry.style = style;
            entry.minWidth = c[at];
            entry.maxWidth = c[at + 1];
            entry.minHeight = c[at + 2];
            entry.maxHeight = c[at + 3];
            entry.stretchWidth = (int)c[at + 4];
            entry.stretchHeight = (int)c[at + 5];
            return entry;
        }

        public static object ChildAt(object group, int index)
        {
            return ((AutoLayoutGroup)group).entries[index];
        }

        public static object NewEntry()
        {
            return new AutoLayoutEntry(0, 0, 0, 0, null);
        }

        // Minimum and maximum width and height.
        public static void SetBounds(object entry, float[] bounds)
        {
            AutoLayoutEntry e = (AutoLayoutEntry)entry;
            e.minWidth = bounds[0];
            e.maxWidth = bounds[1];
            e.minHeight = bounds[2];
            e.maxHeight = bounds[3];
        }

        public static void SetStretchHeight(object entry, int weight)
        {
            ((AutoLayoutEntry)entry).stretchHeight = weight;
        }

        public static void SetWindowsCursor(int cursor)
        {
            GUILayoutUtility.current.windows.cursor = cursor;
        }

        public static int WindowsCursor()
        {
            return GUILayoutUtility.current.windows.cursor;
        }

        public static object NewGroup()
        {
            return new AutoLayoutGroup();
        }

        // The options of these kinds; the stretch counts (6, 7) and the spacing (13) box their
        // value as an int, the others as a float, or the other way round when wrongBox is set.
        public static void TakeOptions(object entry, int[] kinds, float[] values, bool wrongBox)
        {
            AutoLayoutOption[] options = new AutoLayoutOption[kinds.Length];
            for (int i = 0; i < kinds.Length; i++)
            {
                bool intKind = kinds[i] == 6 || kinds[i] == 7 || kinds[i] == 13;
                object value = intKind != wrongBox ? (object)(int)values[i] : (object)values[i];
                options[i] = new AutoLayoutOption((AutoLayoutOption.Type)kinds[i], value);
            }
            ((AutoLayoutEntry)entry).TakeOptions(options);
        }

        // TakeOptions; answers the name of the exception's type it raised, "" for none.
        public static string TakeOptionsRaises(object entry, int[] kinds, float[] values, bool wrongBox)
        {
            try
            {
                TakeOptions(entry, kinds, values, wrongBox);
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static void TakeNoOptions(object entry)
        {
            ((AutoLayoutEntry)entry).TakeOptions(null);
        }

        // which: 0 width pass, 1 height pass, 2 horizontal placement at a with size b, 3
        // vertical placement.
        public static void Pass(object entry, int which, float a, float b)
        {
            AutoLayoutEntry e = (AutoLayoutEntry)entry;
            if (which == 0)
                e.MeasureWidth();
            else if (which == 1)
                e.MeasureHeight();
            else if (which == 2)
                e.PlaceHorizontally(a, b);
            else
                e.PlaceVertically(a, b);
        }

        // Minimum and maximum width and height, rect (x, y, width, height), stretch width and
        // height, margin left, right, top, bottom.
        public static void ReadEntry(object entry, float[] result)
        {
            AutoLayoutEntry e = (AutoLayoutEntry)entry;
            result[0] = e.minWidth;
            result[1] = e.maxWidth;
            result[2] = e.minHeight;
            result[3] = e.maxHeight;
            result[4] = e.rect.x;
            result[5] = e.rect.y;
            result[6] = e.rect.width;
            result[7] = e.rect.height;
            result[8] = e.stretchWidth;
            result[9] = e.stretchHeight;
            RectOffset m = e.margin;
            result[10] = m.left;
            result[11] = m.right;
            result[12] = m.top;
            result[13] = m.bottom;
        }

        public static float Spacing(object group)
        {
            return ((AutoLayoutGroup)group).spacing;
        }

        // A scroll group with one plain child of these bounds (minimum and maximum width and
        // height) and these bar styles.
        public static object ScrollGroup(bool allowHorizontal, bool allowVertical, float[] content, GUIStyle horizontalBar, GUIStyle verticalBar)
        {
            AutoLayoutScrollGroup group = new AutoLayoutScrollGroup();
            group.allowHorizontalScroll = allowHorizontal;
            group.allowVerticalScroll = allowVertical;
            group.verticalScrollbar = verticalBar;
            group.horizontalScrollbar = horizontalBar;
            AutoLayoutEntry child = new AutoLayoutEntry(content[0], content[1], content[2], content[3], null);
            child.stretchWidth = 0;
            child.stretchHeight = 0;
            group.entries.Add(child);
            return group;
        }

        // Calculated minimum and maximum width and height, client width and height, and the two
        // needs-scrollbar flags (0 or 1).
        public static void ReadScroll(object scroll, float[] result)
        {
            AutoLayoutScrollGroup g = (AutoLayoutScrollGroup)scroll;
            result[0] = g.calcMinWidth;
            result[1] = g.calcMaxWidth;
            result[2] = g.calcMinHeight;
            result[3] = g.calcMaxHeight;
            result[4] = g.clientWidth;
            result[5] = g.clientHeight;
            result[6] = g.needsHorizontalScrollbar ? 1 : 0;
            result[7] = g.needsVerticalScrollbar ? 1 : 0;
        }

        public static void SetNeedsVerticalScrollbar(object scroll, bool needs)
        {
            ((AutoLayoutScrollGroup)scroll).needsVerticalScrollbar = needs;
        }

        // The owner's layout begun for the current event, then, on the layout event, one child
        // of fixed size added to its root group and the passes run over the owner's bounds or the
        // whole screen. Answers the root group.
        public static object LayoutOwner(int owner, float childWidth, float childHeight, bool wholeScreen)
        {
            GUILayoutUtility.Begin(owner);
            AutoLayoutGroup top = GUILayoutUtility.current.topLevel;
            if (Event.current.type != EventType.Layout)
                return top;
            AutoLayoutEntry child = new AutoLayoutEntry(childWidth, childWidth, childHeight, childHeight, null);
            child.stretchWidth = 0;
            child.stretchHeight = 0;
            top.entries.Add(child);
            if (wholeScreen)
                GUILayoutUtility.LayoutWholeScreen();
            else
                GUILayoutUtility.Layout();
            return top;
        }

        // A window group of the current owner at (x, y) with these bounds, laid out by the
        // owner's passes; answers it.
        public static object AddWindowGroup(float x, float y, float[] bounds)
        {
            AutoLayoutGroup window = new AutoLayoutGroup();
            window.rect = new Rect(x, y, 0, 0);
            window.minWidth = bounds[0];
            window.maxWidth = bounds[1];
            window.minHeight = bounds[2];
            window.maxHeight = bounds[3];
            window.cursor = 3;
            GUILayoutUtility.current.windows.entries.Add(window);
            return window;
        }

        public static void LayoutCurrent()
        {
            GUILayoutUtility.Layout();
        }

        public static int Cursor(object group)
        {
            return ((AutoLayoutGroup)group).cursor;
        }

        public static GUIStyle SpaceStyle()
        {
            return GUILayoutUtility.spaceStyle;
        }

        // A layout option as the factories make it: kind and value (width: 0, height: 1).
        public static void Factory(int which, float size, float[] result)
        {
            AutoLayoutOption option = which == 0 ? GUILayout.Width(size) : GUILayout.Height(size);
            result[0] = (int)option.type;
            result[1] = (float)option.value;
        }
    
        // A root group stacking `rows` side-by-side groups of `perRow` entries each (the entries
        // share one style with margins 2 and every third stretches), for timing the passes.
        public static object Tree(int rows, int perRow)
        {
            GUIStyle look = new GUIStyle();
            look.margin.left = look.margin.right = look.margin.top = look.margin.bottom = 2;
            AutoLayoutGroup root = new AutoLayoutGroup();
            for (int r = 0; r < rows; r++)
            {
                AutoLayoutGroup row = new AutoLayoutGroup();
                row.isVertical = false;
                row.spacing = 1;
                for (int i = 0; i < perRow; i++)
                {
                    AutoLayoutEntry entry = new AutoLayoutEntry(10 + i % 7, 20 + i % 11, 12, 18, look);
                    entry.stretchWidth = i % 3 == 0 ? 1 : 0;
                    row.entries.Add(entry);
                }
                root.entries.Add(row);
            }
            return root;
        }

        // The four passes over the tree, `passes` times, into width x height.
        public static void LayoutPasses(object tree, int passes, float width, float height)
        {
            AutoLayoutGroup root = (AutoLayoutGroup)tree;
            for (int i = 0; i < passes; i++)
            {
                root.MeasureWidth();
                root.PlaceHorizontally(0, width);
                root.MeasureHeight();
                root.PlaceVertically(0, height);
            }
        }
    }
}
