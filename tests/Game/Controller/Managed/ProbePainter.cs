using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // A painter whose soft-key tests answer as told: a press records `pressed` as the pressed
    // key (as the real painters mark it), a release reports `released`. It holds no pictures.
    public class ProbePainter : UiPainter
    {
        public int pressed = -1;
        public int released = -1;

        public ProbePainter() : base(PainterScale.High, null) { }

        public override void DrawCommandButtons(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right) { }
        public override void ApplyScaleMetrics() { }
        public override void Relayout() { }

        public override int HitTestCommandButtons(SoftCommand left, SoftCommand middle, SoftCommand right) { return released; }

        public override void TrackCommandButtonPress(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            if (pressed == 0)
                UiComponent.LeftKeyState = UiComponent.KeyDown;
            else if (pressed == 1)
                UiComponent.MiddleKeyState = UiComponent.KeyDown;
            else if (pressed == 2)
                UiComponent.RightKeyState = UiComponent.KeyDown;
        }

        public override void HandleHudButtons() { }
    }
}
