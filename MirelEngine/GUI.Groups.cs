using System.Collections;

namespace MirelEngine
{
    // What a scroll view keeps between events, per control ID: scrolling asked for by code or by
    // the scroll wheel is handed to the next call of the view.
    internal class ScrollViewRecord
    {
        // On screen, as last passed in.
        internal Rect position;
        // The view's origin with the size of the area left for content.
        internal Rect visibleRect;
        // The whole content, as last passed in.
        internal Rect viewRect;
        internal Vector2 scrollPosition;
        // Set when scrollPosition was changed here and must replace the caller's value.
        internal bool apply;
        internal bool hasScrollTo;
        internal Rect scrollTo;
        // Where the origin of the view's own space (that of the controls inside it) lies in GUI
        // space on this event, as pushed by the begin call.
        internal Vector2 contentOrigin;

        // Scrolls so that the rect (in the view's own space, that of viewRect) comes into the
        // visible area, the far edge first.
        internal void ScrollTo(Rect position)
        {
            hasScrollTo = true;
            scrollTo = position;
            Rect visible = new Rect((float)((double)visibleRect.x + scrollPosition.x), (float)((double)visibleRect.y + scrollPosition.y),
                                    visibleRect.width, visibleRect.height);
            if (position.xMax > visible.xMax)
                scrollPosition.x = (float)((double)scrollPosition.x + position.xMax - visible.xMax);
            if (position.x < visible.x)
                scrollPosition.x = (float)((double)scrollPosition.x - ((double)visible.x - position.x));
            if (position.yMax > visible.yMax)
                scrollPosition.y = (float)((double)scrollPosition.y + position.yMax - visible.yMax);
            if (position.y < visible.y)
                scrollPosition.y = (float)((double)scrollPosition.y - ((double)visible.y - position.y));
            apply = true;
            hasScrollTo = false;
        }
    }

    // Nested coordinate spaces: a group (a clipped sub-rect with its own origin) and a scroll
    // view (a clipped viewport onto a larger content rect, with scrollbars and the scroll wheel).
    // Every begin pushes a clip that its end pops.
    public partial class GUI
    {
        static readonly int s_BeginGroupHint = "BeginGroup".GetHashCode();
        static readonly int s_ScrollViewHint = "scrollView".GetHashCode();
        // One scroll wheel step scrolls this far.
        const float kScrollWheelStep = 20;
        // The open scroll views, innermost on top (ScrollViewRecord).
        static readonly Stack s_ScrollViewStates = new Stack();

        public static void BeginGroup(Rect position)
        {
            BeginGroup(position, GUIContent.none, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, string text)
        {
            BeginGroup(position, GUIContent.Temp(text), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, Texture image)
        {
            BeginGroup(position, GUIContent.Temp(image), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIContent content)
        {
            BeginGroup(position, content, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIStyle style)
        {
            BeginGroup(position, GUIContent.none, style);
        }

        public static void BeginGroup(Rect position, string text, GUIStyle style)
        {
            BeginGroup(position, GUIContent.Temp(text), style);
        }

        public static void BeginGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginGroup(position, GUIContent.Temp(image), style);
        }

        // Controls up to EndGroup draw relative to the group's top left and are clipped to it.
        // The shared empty content with the empty style draws no background.
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHint, FocusType.Passive);
            if ((object)content != (object)GUIContent.none || (object)style != (object)GUIStyle.none)
            {
                Event current = Event.current;
                if (current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup()
        {
            GUIClip.Pop();
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollViewControl(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar,
                                          skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollViewControl(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollViewControl(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                          verticalScrollbar, null);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            return BeginScrollViewControl(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                          verticalScrollbar, background);
        }

        // The viewport at position onto viewRect, scrolled by the answered position. A bar is
        // shown when asked for or when the content does not fit (a vertical bar may make the
        // content need the horizontal one too); an empty bar style hides its bar but still lets
        // code scroll within the content, a real bar style that is not needed pins its axis to 0.
        internal static Vector2 BeginScrollViewControl(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                                       bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                                       GUIStyle background)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollViewHint, FocusType.Passive);
            ScrollViewRecord state = (ScrollViewRecord)GUIUtility.GetStateObject(typeof(ScrollViewRecord), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.viewRect = viewRect;
            state.visibleRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            s_ScrollViewStates.Push(state);

            Rect screenRect = position;
            Event current = Event.current;
            switch (current.type)
            {
                case EventType.Layout:
                    // The IDs the two scrollbars take on the other events, so that the controls
                    // after the view keep theirs.
                    TakeScrollbarControlIDs();
                    TakeScrollbarControlIDs();
                    break;
                case EventType.Used:
                    break;
                default:
                {
                    bool needHorizontal = alwaysShowHorizontal;
                    bool needVertical = alwaysShowVertical;
                    if (needHorizontal || viewRect.width > screenRect.width)
                    {
                        ReserveHorizontalBar(ref screenRect, state, horizontalScrollbar);
                        needHorizontal = true;
                    }
                    if (needVertical || viewRect.height > screenRect.height)
                    {
                        screenRect.width = (float)((double)screenRect.width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left);
                        state.visibleRect.width = screenRect.width;
                        needVertical = true;
                        if (!needHorizontal && viewRect.width > screenRect.width)
                        {
                            ReserveHorizontalBar(ref screenRect, state, horizontalScrollbar);
                            needHorizontal = true;
                        }
                    }
                    if (current.type == EventType.Repaint && background != null && (object)background != (object)GUIStyle.none)
                        background.Draw(screenRect, position.Contains(current.mousePosition), false, needHorizontal && needVertical, false);

                    if (needHorizontal && (object)horizontalScrollbar != (object)GUIStyle.none)
                    {
                        float barHeight = horizontalScrollbar.fixedHeight;
                        Rect bar = new Rect(position.x, (float)((double)position.y + position.height - barHeight), screenRect.width, barHeight);
                        scrollPosition.x = HorizontalScrollbar(bar, scrollPosition.x, screenRect.width, 0, viewRect.width, horizontalScrollbar);
                    }
                    else
                    {
                        TakeScrollbarControlIDs();
                        scrollPosition.x = (object)horizontalScrollbar == (object)GUIStyle.none
                            ? Mathf.Clamp(scrollPosition.x, 0, Mathf.Max((float)((double)viewRect.width - position.width), 0)) : 0;
                    }

                    if (needVertical && (object)verticalScrollbar != (object)GUIStyle.none)
                    {
                        Rect bar = new Rect((float)((double)screenRect.x + screenRect.width + verticalScrollbar.margin.left), screenRect.y,
                                            verticalScrollbar.fixedWidth, screenRect.height);
                        scrollPosition.y = VerticalScrollbar(bar, scrollPosition.y, screenRect.height, 0, viewRect.height, verticalScrollbar);
                    }
                    else
                    {
                        TakeScrollbarControlIDs();
                        scrollPosition.y = (object)verticalScrollbar == (object)GUIStyle.none
                            ? Mathf.Clamp(scrollPosition.y, 0, Mathf.Max((float)((double)viewRect.height - position.height), 0)) : 0;
                    }
                    break;
                }
            }
            Vector2 scrollOffset = new Vector2(Mathf.Round((float)(-(double)scrollPosition.x - viewRect.x)),
                                               Mathf.Round((float)(-(double)scrollPosition.y - viewRect.y)));
            GUIClip.Push(screenRect, scrollOffset, Vector2.zero, false);
            Rect origin = GUIClip.Unclip(new Rect(0, 0, 0, 0));
            state.contentOrigin = new Vector2(origin.x, origin.y);
            return scrollPosition;
        }

        // The horizontal bar's height (and the margin above it) off the content area.
        static void ReserveHorizontalBar(ref Rect screenRect, ScrollViewRecord state, GUIStyle horizontalScrollbar)
        {
            screenRect.height = (float)((double)screenRect.height - horizontalScrollbar.fixedHeight - horizontalScrollbar.margin.top);
            state.visibleRect.height = screenRect.height;
        }

        // A scrollbar's three control IDs (trough, two arrow buttons), taken without the bar.
        static void TakeScrollbarControlIDs()
        {
            GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        // Raises InvalidOperationException when no scroll view is open. With handleScrollWheel, a
        // wheel event over the view scrolls it by 20 per unit of delta within the content; the
        // next begin call of the view answers the new position.
        public static void EndScrollView(bool handleScrollWheel)
        {
            ScrollViewRecord state = (ScrollViewRecord)s_ScrollViewStates.Peek();
            GUIUtility.RequireInsideOnGUI();
            GUIClip.Pop();
            s_ScrollViewStates.Pop();
            Event current = Event.current;
            if (handleScrollWheel && current.type == EventType.ScrollWheel && state.position.Contains(current.mousePosition))
            {
                Vector2 delta = current.delta;
                state.scrollPosition.x = Mathf.Clamp((float)((double)state.scrollPosition.x + (double)delta.x * kScrollWheelStep), 0,
                                                     (float)((double)state.viewRect.width - state.visibleRect.width));
                state.scrollPosition.y = Mathf.Clamp((float)((double)state.scrollPosition.y + (double)delta.y * kScrollWheelStep), 0,
                                                     (float)((double)state.viewRect.height - state.visibleRect.height));
                state.apply = true;
                current.Use();
            }
        }

        // The innermost open scroll view; null when none is open.
        internal static ScrollViewRecord InnermostScrollView
        {
            get { return s_ScrollViewStates.Count > 0 ? (ScrollViewRecord)s_ScrollViewStates.Peek() : null; }
        }

        // Scrolls the innermost open scroll view so that the rect (in the current clip's space:
        // the view's own, or that of a group inside it) comes into view on its next call; outside
        // every scroll view there is nothing to scroll.
        public static void ScrollTo(Rect position)
        {
            ScrollViewRecord top = InnermostScrollView;
            if (top == null)
                return;
            // Through GUI space into the view's own space, where its visible area is kept.
            Rect inGUI = GUIClip.Unclip(position);
            top.ScrollTo(new Rect((float)((double)inGUI.x - top.contentOrigin.x), (float)((double)inGUI.y - top.contentOrigin.y),
                                  inGUI.width, inGUI.height));
        }
    }
}
