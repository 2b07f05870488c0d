using System;
using MirelEngine;

namespace MirelTests
{
    // An OnGUI script for the player's pixels: mode 0 draws a group (the skin's box) holding a
    // slider and a scroll view over content taller than its viewport; mode 1 draws the picture
    // those controls must give with plain style draws at rects worked out here from the skin's
    // metrics, the viewport's content clipped by a clip of its own; mode 2 draws nothing; mode 3
    // draws the controls of mode 0 with another slider value and scroll position.
    public class GUIScrollBehaviour : MonoBehaviour
    {
        public static int mode = 2;
        public static int passes;

        public static void Steer(int newMode)
        {
            mode = newMode;
            passes = 0;
        }

        public static int Passes() { return passes; }

        // In screen space: the group; in the group: the slider and the scroll view; in the view:
        // the content box (partly scrolled out at the top, clipped at the bottom and, being wider
        // than what the vertical bar leaves, at the right).
        public static readonly Rect kGroup = new Rect(16, 12, 128, 96);
        static readonly Rect kSlider = new Rect(8, 8, 112, 12);
        const float kSliderValue = 30;
        static readonly Rect kScrollView = new Rect(8, 28, 112, 60);
        static readonly Rect kView = new Rect(0, 0, 80, 240);
        static readonly Vector2 kScroll = new Vector2(0, 50);
        static readonly Rect kContent = new Rect(4, 40, 100, 100);

        void OnGUI()
        {
            passes++;
            if (mode == 0)
                Controls(kSliderValue, kScroll);
            else if (mode == 3)
                Controls(kSliderValue + 20, new Vector2(0, 20));
            else if (mode == 1)
                Reference();
        }

        static void Controls(float sliderValue, Vector2 scroll)
        {
            GUISkin skin = GUI.skin;
            GUI.BeginGroup(kGroup, skin.box);
            GUI.HorizontalSlider(kSlider, sliderValue, 0, 100);
            GUI.BeginScrollView(kScrollView, scroll, kView);
            Plain(skin.box, kContent);
            GUI.EndScrollView();
            GUI.EndGroup();
        }

        static Rect Moved(Rect r, float x, float y)
        {
            return new Rect(r.x + x, r.y + y, r.width, r.height);
        }

        // A style's background as a control at rest shows it; on repaints only (a style draws
        // whenever it is asked to).
        static void Plain(GUIStyle style, Rect r)
        {
            if (Event.current.type == EventType.Repaint)
                style.Draw(r, false, false, false, false);
        }

        static void Reference()
        {
            GUISkin skin = GUI.skin;
            float gx = kGroup.x, gy = kGroup.y;
            Plain(skin.box, kGroup);

            // The slider: the thumb's centre travels the trough less its padding, one thumb long.
            GUIStyle trough = skin.horizontalSlider, thumb = skin.horizontalSliderThumb;
            Rect slider = Moved(kSlider, gx, gy);
            Plain(trough, slider);
            float thumbLength = thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontal;
            float perUnit = (slider.width - trough.padding.horizontal - thumbLength) / 100;
            Plain(thumb, new Rect(slider.x + trough.padding.left + kSliderValue * perUnit, slider.y + trough.padding.top, thumbLength,
                                  slider.height - trough.padding.vertical));

            // The viewport: too short for the view, so the vertical bar takes its width (and
            // margin) off the right; the view is narrow enough for no horizontal bar.
            GUIStyle bar = skin.verticalScrollbar, barThumb = skin.verticalScrollbarThumb;
            Rect view = Moved(kScrollView, gx, gy);
            Rect viewport = new Rect(view.x, view.y, view.width - bar.fixedWidth - bar.margin.left, view.height);
            Plain(skin.scrollView, viewport);
            Rect barRect = new Rect(viewport.xMax + bar.margin.left, viewport.y, bar.fixedWidth, viewport.height);
            Plain(bar, barRect);
            float barThumbLength = barThumb.fixedHeight != 0 ? barThumb.fixedHeight : barThumb.padding.vertical;
            float barPerUnit = (barRect.height - bar.padding.vertical - barThumbLength) / kView.height;
            Plain(barThumb, new Rect(barRect.x + bar.padding.left, barRect.y + bar.padding.top + kScroll.y * barPerUnit,
                                     barRect.width - bar.padding.horizontal, viewport.height * barPerUnit + barThumbLength));

            GUIClip.Push(viewport, new Vector2(-kScroll.x, -kScroll.y), Vector2.zero, false);
            Plain(skin.box, kContent);
            GUIClip.Pop();
        }
    }
}
