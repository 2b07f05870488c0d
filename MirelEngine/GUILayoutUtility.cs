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

        internal static Rect kDummyRect = new Rect(0, 0, 1, 1);

        // The style of the spacers; made on first use and shared by every group.
        internal static GUIStyle s_SpaceStyle;

        // Spacers never stretch on their own, whatever a caller set.
        internal static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                    s_SpaceStyle = new GUIStyle();
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }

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
            TakeGroupsOf(cache);
            return cache;
        }

        // The current record's three groups, put back after calls that select other caches.
        internal struct SavedLayout
        {
            AutoLayoutGroup m_TopLevel;
            Stack m_LayoutGroups;
            AutoLayoutGroup m_Windows;

            internal static SavedLayout Save()
            {
                SavedLayout saved;
                saved.m_TopLevel = current.topLevel;
                saved.m_LayoutGroups = current.layoutGroups;
                saved.m_Windows = current.windows;
                return saved;
            }

            internal void Restore()
            {
                current.topLevel = m_TopLevel;
                current.layoutGroups = m_LayoutGroups;
                current.windows = m_Windows;
            }
        }

        static void TakeGroupsOf(AutoLayoutCache cache)
        {
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
        }

        // Starts the owner's layout: new groups on the layout event, the groups the layout
        // event placed on every other event of the frame.
        internal static void Begin(int instanceID)
        {
            AutoLayoutCache cache = SelectLayoutCache(instanceID, false);
            if (IsLayoutEvent())
                StartGroups(cache, new AutoLayoutGroup());
            else
                TakeGroupsOf(cache);
        }

        // Starts the layout of one window's content: on the layout event a new root group with
        // the window's style, ID and options (the window forms fix its width and height). A
        // window without a style lays out as one with the empty style.
        internal static void BeginWindow(int windowID, GUIStyle style, AutoLayoutOption[] options)
        {
            AutoLayoutCache cache = SelectLayoutCache(windowID, true);
            if (!IsLayoutEvent())
            {
                TakeGroupsOf(cache);
                return;
            }
            AutoLayoutGroup top = new AutoLayoutGroup();
            top.style = style != null ? style : GUIStyle.none;
            top.windowID = windowID;
            if (options != null)
                top.TakeOptions(options);
            StartGroups(cache, top);
        }

        // The root group of the cache and of the current record, alone on the group stack, and
        // an empty group of windows.
        static void StartGroups(AutoLayoutCache cache, AutoLayoutGroup top)
        {
            current.topLevel = cache.topLevel = top;
            current.layoutGroups.Clear();
            current.layoutGroups.Push(top);
            current.windows = cache.windows = new AutoLayoutGroup();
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
            if (current.topLevel.windowID == -1)
                LayoutOnScreen(true);
            else
                LayoutOneGroup(current.topLevel);
            LayoutEachChildGroup(current.windows);
        }

        // The same over the whole screen, whatever the layout's own bounds.
        internal static void LayoutWholeScreen()
        {
            LayoutOnScreen(false);
            LayoutEachChildGroup(current.windows);
        }

        // The root group measured and placed at (0, 0) on the screen; capped: no larger than
        // the maximum each axis's measuring pass found.
        static void LayoutOnScreen(bool capped)
        {
            AutoLayoutGroup top = current.topLevel;
            top.MeasureWidth();
            float width = Screen.width;
            top.PlaceHorizontally(0, capped ? Mathf.Min(width, top.maxWidth) : width);
            top.MeasureHeight();
            float height = Screen.height;
            top.PlaceVertically(0, capped ? Mathf.Min(height, top.maxHeight) : height);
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
