using Game.Foundation;

namespace Game.Screens
{
    // The map's fishing lines: stepped with the map every frame, painted over the map layers
    // without the map zoom.
    public partial class GameScreen
    {
        internal static void UpdateFishingLines()
        {
            for (int i = 0; i < fishingLines.Count(); i++)
            {
                FishingLine line = fishingLines.Get(i) as FishingLine;
                if (line != null)
                    line.Update();
            }
        }

        internal static void PaintFishingLines(DrawSurface surface)
        {
            // The lines' bands and floats go to the engine gathered (see DrawSurface.BeginGathering).
            surface.BeginGathering();
            try
            {
                for (int i = 0; i < fishingLines.Count(); i++)
                {
                    FishingLine line = fishingLines.Get(i) as FishingLine;
                    if (line != null)
                        line.Paint(surface);
                }
            }
            finally
            {
                surface.EndGathering();
            }
        }
    }
}
