using System.Collections;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The automatic layout's pass driver: one layout cache per OnGUI owner and per window,
    // the start of an owner's layout on each event and the passes over its groups on the
    // layout event; and the layout's reach into the engine's window list. Main thread only.
    public partial class GUILayoutUtility
    {
        // Owner instance ID (boxed int) -> cache, and window ID -> cache; kept for the life of
        // the domain.
        static Hashtable s_StoredLayouts = new Hashtable();
        static Hashtable s_StoredWindows = new Hashtable();

        // Mirrors the three groups of the selected cache.
        internal static AutoLayoutCache current = new AutoLayoutCache();

        // Makes the owner's (or window's) cache the current one, creating it on first use.
        internal static AutoLayoutCache SelectLayoutCache(int instanceID, bool isWindow)
        {
            Hashtable table = isWindow ? s_StoredWindows : s_StoredLayouts;
            AutoLayoutCache cache = (AutoLayoutCache)table[instanceID];
            if (cache == null)
            {
                cache = new AutoLayoutCache();
                table[instanceID] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        // Starts the owner's layout: new groups on the layout event, the groups the layout
        // event placed on every other event of the frame.
        internal static void Begin(int instanceID)
        {
            AutoLayoutCache cache = SelectLayoutCache(instanceID, false);
            if (IsLayoutEvent())
            {
                current.topLevel = cache.topLevel = new AutoLayoutGroup();
                current.layoutGroups.Clear();
                current.layoutGroups.Push(current.topLevel);
                current.windows = cache.windows = new AutoLayoutGroup();
            }
            else
            {
                current.topLevel = cache.topLevel;
                current.layoutGroups = cache.layoutGroups;
                current.windows = cache.windows;
            }
        }

        // Whether the event being delivered is the layout event; no event at all (a pass run
        // outside the engine's delivery) counts as another event.
        internal static bool IsLayoutEvent()
        {
            Event current = Event.current;
            return current != null && current.type == EventType.Layout;
        }

        // The passes over the current owner's layout (at most the screen's size), then over
        // each of its windows.
        internal static void Layout()
        {
            AutoLayoutGroup top = current.topLevel;
            if (top.windowID == -1)
                LayoutWithin(top, Mathf.Min(Screen.width, top.maxWidth), Mathf.Min(Screen.height, top.maxHeight));
            else
                LayoutOneGroup(top);
            LayoutEachChildGroup(current.windows);
        }

        // The same over the whole screen, whatever the layout's own bounds.
        internal static void LayoutWholeScreen()
        {
            LayoutWithin(current.topLevel, Screen.width, Screen.height);
            LayoutEachChildGroup(current.windows);
        }

        // Each child (a group: anything else raises the invalid-cast exception) within its
        // own bounds.
        internal static void LayoutEachChildGroup(AutoLayoutGroup group)
        {
            foreach (AutoLayoutEntry entry in group.entries)
                LayoutOneGroup((AutoLayoutGroup)entry);
            group.RewindCursor();
        }

        // Measures the group and places it at its own position, its size held within the
        // bounds it had before measuring.
        internal static void LayoutOneGroup(AutoLayoutGroup group)
        {
            float minWidth = group.minWidth;
            float maxWidth = group.maxWidth;
            group.MeasureWidth();
            group.PlaceHorizontally(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
            float minHeight = group.minHeight;
            float maxHeight = group.maxHeight;
            group.MeasureHeight();
            group.PlaceVertically(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
        }

        // Width pass, placing at x 0 within the width, then the same for heights.
        static void LayoutWithin(AutoLayoutGroup group, float width, float height)
        {
            group.MeasureWidth();
            group.PlaceHorizontally(0, width);
            group.MeasureHeight();
            group.PlaceVertically(0, height);
        }

        // (0, 0, 0, 0) for a window the engine does not know.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect Internal_GetWindowRect(int windowID);

        // The window keeps the rect at its next registration.
        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }
}
