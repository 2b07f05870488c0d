using System.Threading;
using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run: paints, over black, the pieces of one painter on every
    // repaint: UiPainter2x until frame SwitchFrame, UiPainter1x from it (each made under its own
    // resource set, its shared pictures loaded). At display scale u: the three panel styles at
    // (5u + 105u s, 10u), 100u x 92u; a tab panel of style 1 with its band at (5u, 120u), 200u x
    // 100u; a plain tiled frame at (5u, 240u) and a titled one at (165u, 240u), 150u x 100u each.
    // Says "[painter] frame <frame> scale <u>". On frame ReloadFrame it asks for the shared
    // pictures again under the unprefixed resource set, where none is found: the failure is
    // logged, the pictures loaded before stay and the frames go on.
    public class PlayerPainterBehaviour : MonoBehaviour
    {
        public const int SwitchFrame = 8;
        public const int ReloadFrame = 3;

        static UiPainter painter;
        static DrawSurface surface;
        int m_Frame;

        void Update()
        {
            ++m_Frame;
        }

        static UiPainter Make(int scale)
        {
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            ScriptHost.DisplayScale = scale;
            ScreenScaler.Density = scale;
            GameController.ResourceSet = scale;
            if (GameTexts.Text0 == null)
                GameTexts.InitTables();
            UiPainter made = scale == 2 ? (UiPainter)new UiPainter2x() : new UiPainter1x();
            made.LoadSharedImages();
            return made;
        }

        void OnGUI()
        {
            if (Event.current.type != EventType.Repaint || m_Frame < 1)
                return;
            int u = m_Frame < SwitchFrame ? 2 : 1;
            if (painter == null || painter.scale.Scale != u)
            {
                painter = Make(u);
                surface = new DrawSurface();
            }
            if (m_Frame == ReloadFrame)
            {
                GameController.ResourceSet = 0;
                painter.LoadSharedImages();
                GameController.ResourceSet = u;
            }
            surface.ResetState();
            surface.SetColor(0);
            surface.FillRect(0, 0, Screen.width, Screen.height);
            for (int s = 0; s < 3; s++)
                painter.DrawPanel(surface, 5 * u + 105 * u * s, 10 * u, 100 * u, 92 * u, 0, 0, s, -1);
            painter.DrawTabPanel(surface, 5 * u, 120 * u, 200 * u, 100 * u, 1, -1, false);
            painter.DrawFrame(surface, 5 * u, 240 * u, 150 * u, 100 * u);
            painter.DrawTitledFrame(surface, 165 * u, 240 * u, 150 * u, 100 * u);
            Debug.Log("[painter] frame " + m_Frame + " scale " + u + " screen " + Screen.width + " x " + Screen.height);
        }
    }
}
