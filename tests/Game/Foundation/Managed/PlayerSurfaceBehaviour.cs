using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run: paints the drawing cases of SurfaceCases one after the
    // other, each for HoldFrames frames, from the first frame on, then the game's resources (the
    // case ResourcesCase), and says which case each frame's repaint painted ("[surface] frame
    // <frame> case <case>", with the figures the case recorded), so that a test can tell what
    // each screenshot shows.
    public class PlayerSurfaceBehaviour : MonoBehaviour
    {
        public const int HoldFrames = 4;
        public static readonly int[] Schedule = {
            SurfaceCases.Rect, SurfaceCases.Lines, SurfaceCases.EmptyFills, SurfaceCases.CacheLimit, SurfaceCases.Anchor,
            SurfaceCases.ClippedRegions, SurfaceCases.Sprites, SurfaceCases.TextLeft, SurfaceCases.OutlineNewer,
            SurfaceCases.OutlineOlder, SurfaceCases.TextRight, SurfaceCases.ClippedFillAndText, SurfaceCases.Gathered, ResourcesCase
        };

        // The game's resources from the player's Data folder: the palette picture at (10, 10), an
        // empty text asset and a missing name (both null), and "Hello" in the game's font at
        // (20, 60) above the same in the skin's default font at (20, 120), white. Recorded: the
        // picture's width and height, 1 for each of the empty and missing loads that gave null,
        // 1 when the game's font loaded, and its defaultWidth.
        public const int ResourcesCase = 100;

        static GameImage palette, empty, missing;
        static GameFont gameFont, defaultFont;
        static bool loaded;

        int m_Frame;

        void Update()
        {
            ++m_Frame;
        }

        void OnGUI()
        {
            if (Event.current.type != EventType.Repaint || m_Frame < 1)
                return;
            int slot = (m_Frame - 1) / HoldFrames;
            int which = slot < Schedule.Length ? Schedule[slot] : SurfaceCases.Black;
            SurfaceCases.Select(which == ResourcesCase ? SurfaceCases.Black : which);
            SurfaceCases.Paint();
            if (which == ResourcesCase)
                PaintResources();
            string line = "[surface] frame " + m_Frame + " case " + which;
            foreach (int figure in SurfaceCases.Recorded)
                line += " " + figure;
            Debug.Log(line);
        }

        static void PaintResources()
        {
            if (!loaded)
            {
                loaded = true;
                palette = GameImage.Load("Images/Palette");
                empty = GameImage.Load("Tests/Empty");
                missing = GameImage.Load("Images/No such picture");
                gameFont = new GameFont("Fonts/Game", 16, 0, 0, Color.white, Color.gray);
                defaultFont = new GameFont("no such font", 16, 0, 0, Color.white, Color.gray);
            }
            DrawSurface surface = new DrawSurface();
            surface.DrawImage(palette, 10, 10, 0);
            GameController.ScreenWidth = 0;
            gameFont.DrawString(surface, "Hello", 20, 60, 0);
            defaultFont.DrawString(surface, "Hello", 20, 120, 0);
            SurfaceCases.Recorded = new int[] { palette != null ? palette.width : -1, palette != null ? palette.height : -1, empty == null ? 1 : 0,
                                                missing == null ? 1 : 0, gameFont.font != null ? 1 : 0, gameFont.defaultWidth };
        }
    }
}
