using System.Threading;
using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run: opens the game's pack of pictures by its full path
    // (as the map state opens its pack) and makes it current, then on every repaint from the
    // first frame draws its "Quarters" picture (AssetCache.Load) at (10, 10) and "HHH" in the font
    // kinds 0 and 2 at display scale 2 at (20, 60) and (20, 120), over black, and says so:
    // "[packs] frame <frame> image <width> <height>" (-1 -1 when the picture did not load).
    public class PlayerPackBehaviour : MonoBehaviour
    {
        public const string PackPath = "Packs/Pictures";

        static UiFont kind0, kind2;
        static GameImage quarters;
        static DrawSurface surface;
        int m_Frame;

        void Update()
        {
            ++m_Frame;
        }

        void OnGUI()
        {
            if (Event.current.type != EventType.Repaint || m_Frame < 1)
                return;
            if (surface == null)
            {
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
                ScriptHost.DisplayScale = 2;
                AssetCache.current = new AssetCache(PackPath);
                quarters = AssetCache.Load("Quarters");
                kind0 = new UiFont(0);
                kind2 = new UiFont(2);
                surface = new DrawSurface();
            }
            surface.ResetState();
            surface.SetColor(0);
            surface.FillRect(0, 0, 320, 240);
            if (quarters != null)
                surface.DrawImage(quarters, 10, 10, 0);
            GameController.ScreenWidth = 0;
            kind0.DrawString(surface, "HHH", 20, 60, 0);
            kind2.DrawString(surface, "HHH", 20, 120, 0);
            Debug.Log("[packs] frame " + m_Frame + " image " + (quarters != null ? quarters.width : -1) + " " +
                      (quarters != null ? quarters.height : -1));
        }
    }
}
