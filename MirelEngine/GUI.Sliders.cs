using System;

namespace MirelEngine
{
    // Value controls along one axis: sliders, and scrollbars (a trough with a thumb of the
    // visible amount's size, and an arrow button at each end that steps the value while held).
    // The thumb and trough are SliderHandler's.
    public partial class GUI
    {
        // What one arrow-button step moves a scrollbar by.
        static float s_ScrollStepSize = 10.0f;
        // The scrollbar whose arrow button is repeating; 0 for none.
        static int s_ScrollControlID;
        static readonly int s_SliderHint = "Slider".GetHashCode();
        // When the held trough or arrow button steps next (shared: one control is held at a time).
        static DateTime s_NextScrollStepTime = EpochClock.now;
        // The side of the thumb a trough press started on (-1, 1; 0 for none).
        static int s_ScrollTroughSide;

        internal static DateTime nextScrollRepeatTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        internal static int scrollbarPressSide
        {
            get { return s_ScrollTroughSide; }
            set { s_ScrollTroughSide = value; }
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Plain, position);
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Plain, position);
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
        }

        // size: the thumb's length in value units.
        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.RequireInsideOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return ScrollbarControl(position, value, size, leftValue, rightValue, skin.horizontalScrollbar, skin.horizontalScrollbarThumb,
                                    skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton, true);
        }

        // The thumb and buttons are the current skin's styles named after the trough's style.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return NamedScrollbar(position, value, size, leftValue, rightValue, style, GUISkin.kLeftButtonSuffix, GUISkin.kRightButtonSuffix, true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return ScrollbarControl(position, value, size, topValue, bottomValue, skin.verticalScrollbar, skin.verticalScrollbarThumb,
                                    skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return NamedScrollbar(position, value, size, topValue, bottomValue, style, GUISkin.kUpButtonSuffix, GUISkin.kDownButtonSuffix, false);
        }

        // The thumb, then the minus and the plus button looked up by the trough's name and suffix.
        static float NamedScrollbar(Rect position, float value, float size, float from, float to, GUIStyle style, string minusSuffix, string plusSuffix,
                                    bool horiz)
        {
            string name = style.name;
            return ScrollbarControl(position, value, size, from, to, style, skin.GetStyle(name + GUISkin.kThumbSuffix), skin.GetStyle(name + minusSuffix),
                                    skin.GetStyle(name + plusSuffix), horiz);
        }

        // The trough between the two buttons (their fixed sizes along the axis), then the buttons;
        // the result is held within the range less the thumb's size.
        internal static float ScrollbarControl(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
                                               GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Passive, position);
            Rect trough, minusButton, plusButton;
            if (horiz)
            {
                float left = leftButton.fixedWidth, right = rightButton.fixedWidth;
                trough = new Rect((float)((double)position.x + left), position.y, (float)((double)position.width - left - right), position.height);
                minusButton = new Rect(position.x, position.y, left, position.height);
                plusButton = new Rect((float)((double)position.x + position.width - right), position.y, right, position.height);
            }
            else
            {
                float up = leftButton.fixedHeight, down = rightButton.fixedHeight;
                trough = new Rect(position.x, (float)((double)position.y + up), position.width, (float)((double)position.height - up - down));
                minusButton = new Rect(position.x, position.y, position.width, up);
                plusButton = new Rect(position.x, (float)((double)position.y + position.height - down), position.width, down);
            }
            value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horiz, id);

            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1 : -1;
            if (ScrollbarArrowButton(id, minusButton, leftButton))
                value = (float)(value - (double)s_ScrollStepSize * direction);
            if (ScrollbarArrowButton(id, plusButton, rightButton))
                value = (float)(value + (double)s_ScrollStepSize * direction);
            // A release that one of the controls took ends the arrow button's repeat.
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_ScrollControlID = 0;

            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, (float)((double)rightValue - size));
            return Mathf.Clamp(value, rightValue, (float)((double)leftValue - size));
        }

        // Whether the arrow button steps on this event: at its first press, 250 ms later, then
        // every 30 ms, at most once per repaint, while held over the button.
        internal static bool ScrollbarArrowButton(int scrollerID, Rect position, GUIStyle style)
        {
            bool stepped = false;
            if (RepeatButtonControl(position, GUIContent.none, style, FocusType.Passive))
            {
                bool firstPress = s_ScrollControlID != scrollerID;
                s_ScrollControlID = scrollerID;
                DateTime now = EpochClock.now;
                if (firstPress)
                {
                    stepped = true;
                    s_NextScrollStepTime = now.AddMilliseconds(250);
                }
                else if (now.Ticks >= s_NextScrollStepTime.Ticks)
                {
                    stepped = true;
                    s_NextScrollStepTime = now.AddMilliseconds(30);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return stepped;
        }
    }
}
