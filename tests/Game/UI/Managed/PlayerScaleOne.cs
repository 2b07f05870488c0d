using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The player behaviours' switch of the game to display scale 1, in two steps around the
    // fonts each screen makes for itself: Begin sets the scale, the density, the resource set and
    // the layout unit; Finish makes the scale-1 painter current (its shared pictures loaded) and
    // lays the game out on the scale-1 device's logical screen, landscape 480 x 320 (touches keep
    // their window pixels).
    public static class PlayerScaleOne
    {
        public static void Begin()
        {
            ScriptHost.DisplayScale = 1;
            ScreenScaler.Density = 1;
            GameController.ResourceSet = 1;
            UiComponent.Unit = 1;
        }

        public static void Finish()
        {
            UiPainter1x painter = new UiPainter1x();
            painter.LoadSharedImages();
            GameController.Painter = painter;
            ScreenScaler.Width = 480;
            ScreenScaler.Height = 320;
            GameController.Relayout(480, 320);
        }
    }
}
