using System.Globalization;
using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour with a screen of its own at its 5th update whose grid (cells of
    // 100 x 50 in three columns, 2000 high, in a window of 300 x 400 at the top left) the
    // controller's scroll view scrolls. The screen logs every report of the scroll view
    // ("[scroll] select ..." and "[scroll] drag ..." with the update), and the behaviour logs
    // the scroll state whenever it changed ("[scroll] state at update U: shown X Y target X Y
    // velocity X Y").
    public class PlayerScrollBehaviour : ScriptHost
    {
        sealed class GridScreen : ScreenBase
        {
            public PlayerScrollBehaviour host;

            public override void SetScrollOffset(int offset, bool byDrag)
            {
                base.SetScrollOffset(offset, byDrag);
                Debug.Log("[scroll] select " + offset + (byDrag ? " confirmed" : "") + " at update " + host.updateCount);
            }

            public override void SetDragging(bool dragging)
            {
                base.SetDragging(dragging);
                Debug.Log("[scroll] drag " + (dragging ? "on" : "off") + " at update " + host.updateCount);
            }
        }

        string last = "";

        static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

        void LateUpdate()
        {
            if (updateCount == 5)
            {
                GridScreen screen = new GridScreen();
                screen.host = this;
                // The login form's on-screen keyboard goes with it: its keys would take the
                // touches on the grid's lower part.
                TextField.CloseKeyboard();
                GameController.CurrentScreen = screen;
                GameController.ScrollView.Init(0, 0, 100, 50, 300, 2000, 300, 400, 0);
                Debug.Log("[scroll] grid at update " + updateCount + ": origin " + GameController.ScrollView.originX + " " + GameController.ScrollView.originY +
                          " unit " + UiComponent.Unit);
            }
            if (updateCount < 5)
                return;
            ScrollView view = GameController.ScrollView;
            string state = "shown " + F(ScrollView.shownScrollX) + " " + F(ScrollView.shownScrollY) + " target " + F(ScrollView.targetScrollX) + " " +
                           F(ScrollView.targetScrollY) + " velocity " + F(view.velocityX) + " " + F(view.velocityY);
            if (state != last)
                Debug.Log("[scroll] state at update " + updateCount + ": " + state);
            last = state;
            if (updateCount == 150)
                Application.Quit();
        }
    }
}
