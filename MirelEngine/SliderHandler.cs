using System;

namespace MirelEngine
{
    // Where a slider's drag started, kept per control ID in the GUI's state objects between
    // the events of a drag.
    internal class SliderDragState
    {
        // Pixels along the slider's axis, from its left (top) edge.
        internal float dragStartPos;
        internal float dragStartValue;
        internal bool isDragging;
    }

    // The logic that sliders and scrollbars share: one event of the control at its rect, from
    // the value before the event to the value after it. Pressing the thumb starts a drag;
    // pressing the trough jumps there (a slider) or pages towards the pointer (a scrollbar,
    // repeated while held: once at once, again after 250 ms, then every 30 ms at most once per
    // repaint). Made fresh for every call of the control.
    internal struct SliderHandler
    {
        readonly Rect position;
        readonly float currentValue;
        // The thumb's length in value units: 0 for a slider, the visible amount for a scrollbar.
        readonly float size;
        // The values at the left (top) and right (bottom) ends; end may be below start.
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horiz;
        readonly int id;

        // The trough's hit area grows to at least this many pixels each way around the thumb.
        const float kMinThumbHitSize = 12;
        // The first page repeat waits longer than the ones after it.
        const int kFirstRepeatMilliseconds = 250;
        const int kRepeatMilliseconds = 30;
        // A page is nine tenths of the visible amount.
        const float kPageFraction = 0.9f;

        internal SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
        }

        internal float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (CurrentEventType())
            {
                case EventType.MouseDown:
                    return HandleMouseDown();
                case EventType.MouseUp:
                    return HandleMouseUp();
                case EventType.MouseDrag:
                    return HandleMouseDrag();
                case EventType.Repaint:
                    return HandleRepaint();
                default:
                    return currentValue;
            }
        }

        float HandleMouseDown()
        {
            if (!position.Contains(CurrentEvent().mousePosition) || HasEmptyRange())
                return currentValue;
            GUI.scrollbarPressSide = 0;
            GUIUtility.hotControl = id;
            CurrentEvent().Use();
            if (ThumbHitRect().Contains(CurrentEvent().mousePosition))
            {
                BeginDrag(ClampedValue());
                return currentValue;
            }
            GUI.changed = true;
            if (CanPage())
            {
                DragStateOf().isDragging = false;
                GUI.nextScrollRepeatTime = EpochClock.now.AddMilliseconds(kFirstRepeatMilliseconds);
                GUI.scrollbarPressSide = CurrentScrollbarPressSide();
                return PageStepValue();
            }
            float newValue = ValueAtPointer();
            BeginDrag(newValue);
            return Clamp(newValue);
        }

        float HandleMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderDragState state = DragStateOf();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            CurrentEvent().Use();
            double delta = (double)MousePosition() - state.dragStartPos;
            return Clamp((float)(state.dragStartValue + delta / RangePerPixel()));
        }

        float HandleMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                CurrentEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        float HandleRepaint()
        {
            slider.Draw(position, GUIContent.none, id);
            thumb.Draw(ThumbRect(), GUIContent.none, id);
            if (GUIUtility.hotControl != id || !position.Contains(CurrentEvent().mousePosition) || HasEmptyRange())
                return currentValue;
            if (ThumbRect().Contains(CurrentEvent().mousePosition))
            {
                // The thumb paged up to the pointer: the trough press ends here.
                if (GUI.scrollbarPressSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = EpochClock.now;
            if (now.Ticks < GUI.nextScrollRepeatTime.Ticks)
                return currentValue;
            if (CurrentScrollbarPressSide() != GUI.scrollbarPressSide)
                return currentValue;
            GUI.nextScrollRepeatTime = now.AddMilliseconds(kRepeatMilliseconds);
            if (CanPage())
            {
                DragStateOf().isDragging = false;
                GUI.changed = true;
                return PageStepValue();
            }
            return ClampedValue();
        }

        EventType CurrentEventType()
        {
            return CurrentEvent().GetTypeForControl(id);
        }

        static Event CurrentEvent()
        {
            return Event.current;
        }

        bool HasEmptyRange()
        {
            return start == end;
        }

        bool CanPage()
        {
            return size != 0 && GUI.usePageScrollbars;
        }

        float MinValue()
        {
            return Mathf.Min(start, end);
        }

        float MaxValue()
        {
            return Mathf.Max(start, end) - size;
        }

        float Clamp(float value)
        {
            return Mathf.Clamp(value, MinValue(), MaxValue());
        }

        float ClampedValue()
        {
            return Clamp(currentValue);
        }

        // The pointer along the axis, from the control's left (top) edge.
        float MousePosition()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            return horiz ? mouse.x - position.x : mouse.y - position.y;
        }

        float ThumbSize()
        {
            if (horiz)
                return thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.vertical;
        }

        // Pixels of travel per value unit (negative for a reversed range).
        float RangePerPixel()
        {
            if (horiz)
                return (float)(((double)position.width - slider.padding.horizontal - ThumbSize()) / ((double)end - start));
            return (float)(((double)position.height - slider.padding.vertical - ThumbSize()) / ((double)end - start));
        }

        Rect ThumbRect()
        {
            return horiz ? HorizontalThumbRect() : VerticalThumbRect();
        }

        // The thumb's rect grown to at least 12 x 12 about its centre, for hit tests.
        Rect ThumbHitRect()
        {
            Rect r = ThumbRect();
            if (r.width < kMinThumbHitSize)
            {
                r.x = (float)(r.x - ((double)kMinThumbHitSize - r.width) / 2);
                r.width = kMinThumbHitSize;
            }
            if (r.height < kMinThumbHitSize)
            {
                r.y = (float)(r.y - ((double)kMinThumbHitSize - r.height) / 2);
                r.height = kMinThumbHitSize;
            }
            return r;
        }

        void BeginDrag(float dragStartValue)
        {
            SliderDragState state = DragStateOf();
            state.dragStartPos = MousePosition();
            state.dragStartValue = dragStartValue;
            state.isDragging = true;
        }

        // The value that puts the thumb's centre under the pointer.
        float ValueAtPointer()
        {
            double thumbLength = horiz ? ThumbRect().width : ThumbRect().height;
            return (float)((MousePosition() - thumbLength * 0.5) / RangePerPixel() + start - size * 0.5);
        }

        // The thumb's far edge along the axis, from the control's left (top) edge.
        float PagingBoundary()
        {
            Rect thumbRect = ThumbRect();
            if (horiz)
                return (float)((double)thumbRect.x + thumbRect.width - position.x);
            return (float)((double)thumbRect.y + thumbRect.height - position.y);
        }

        // One page towards the pointer.
        float PageStepValue()
        {
            double value = currentValue;
            int sign = start > end ? -1 : 1;
            if (MousePosition() > PagingBoundary())
                value += (double)size * sign * kPageFraction;
            else
                value -= (double)size * sign * kPageFraction;
            return Clamp((float)value);
        }

        // 1 when the pointer is past the thumb's near edge along the axis, else -1.
        int CurrentScrollbarPressSide()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            Rect thumbRect = ThumbRect();
            float pointer = horiz ? mouse.x : mouse.y;
            float thumbStart = horiz ? thumbRect.x : thumbRect.y;
            return pointer > thumbStart ? 1 : -1;
        }

        Rect HorizontalThumbRect()
        {
            double pixelsPerValue = RangePerPixel();
            RectOffset padding = slider.padding;
            if (start < end)
                return new Rect(
                    (float)((ClampedValue() - (double)start) * pixelsPerValue + position.x + padding.left),
                    (float)((double)position.y + padding.top),
                    (float)(size * pixelsPerValue + ThumbSize()),
                    (float)((double)position.height - padding.vertical));
            return new Rect(
                (float)((ClampedValue() + (double)size - start) * pixelsPerValue + position.x + padding.left),
                position.y,
                (float)(size * -pixelsPerValue + ThumbSize()),
                position.height);
        }

        Rect VerticalThumbRect()
        {
            double pixelsPerValue = RangePerPixel();
            RectOffset padding = slider.padding;
            float x = (float)((double)position.x + padding.left);
            float width = (float)((double)position.width - padding.horizontal);
            if (start < end)
                return new Rect(x,
                    (float)((ClampedValue() - (double)start) * pixelsPerValue + position.y + padding.top),
                    width,
                    (float)(size * pixelsPerValue + ThumbSize()));
            return new Rect(x,
                (float)((ClampedValue() + (double)size - start) * pixelsPerValue + position.y + padding.top),
                width,
                (float)(size * -pixelsPerValue + ThumbSize()));
        }

        SliderDragState DragStateOf()
        {
            return (SliderDragState)GUIUtility.GetStateObject(typeof(SliderDragState), id);
        }
    }
}
