using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // A painter whose soft-key tests answer as told: a press records `pressed` as the pressed
    // key (as the real painters mark it), a release reports `released`.
    public class ProbePainter : IUiPainter
    {
        public int pressed = -1;
        public int released = -1;

        public void DrawCommandButtons(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right) { }
        public void ApplyScaleMetrics() { }
        public void Relayout() { }

        public int HitTestCommandButtons(SoftCommand left, SoftCommand middle, SoftCommand right) { return released; }

        public void TrackCommandButtonPress(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            if (pressed == 0)
                UiComponent.LeftKeyState = UiComponent.KeyDown;
            else if (pressed == 1)
                UiComponent.MiddleKeyState = UiComponent.KeyDown;
            else if (pressed == 2)
                UiComponent.RightKeyState = UiComponent.KeyDown;
        }

        public void HandleHudButtons() { }
    }
}
