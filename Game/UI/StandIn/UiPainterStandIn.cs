using Game.Foundation;
using MirelEngine;

namespace Game.UI
{
    // What both stand-in painters do: the constructor publishes the bar height, the title anchor
    // and the notice bar's background; every operation is one log line. A press is recorded
    // for no key and a release hits none, so no soft key fires through a stand-in painter.
    public abstract class UiPainterStandIn : IUiPainter
    {
        readonly string name;

        protected UiPainterStandIn(string name, int commandBarHeight)
        {
            this.name = name;
            UiComponent.CommandBarHeight = commandBarHeight;
            GameController.TitleAnchor = new SlotEntry();
            GameController.NoticeBarTexture = NoticeBarBackground();
            StandInLog.Call(name + " created, command bar height " + commandBarHeight);
        }

        // A 1 x 1 dark blue texture stretched behind the notices.
        static Texture2D NoticeBarBackground()
        {
            Texture2D texture = new Texture2D(1, 1);
            texture.SetPixel(0, 0, new Color(0.1f, 0.1f, 0.4f, 1f));
            texture.Apply();
            return texture;
        }

        public void DrawCommandButtons(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            StandInLog.Call(name + ".DrawCommandButtons");
        }

        public void ApplyScaleMetrics() { StandInLog.Call(name + ".ApplyScaleMetrics"); }
        public void Relayout() { StandInLog.Call(name + ".Relayout"); }

        public int HitTestCommandButtons(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            StandInLog.Call(name + ".HitTestCommandButtons");
            return -1;
        }

        public void TrackCommandButtonPress(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            StandInLog.Call(name + ".TrackCommandButtonPress");
        }

        public void HandleHudButtons() { StandInLog.Call(name + ".HandleHudButtons"); }
    }
}
