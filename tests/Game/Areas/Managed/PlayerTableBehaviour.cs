using System.Diagnostics;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour of one of two players at a five-in-a-row table served by the peer's
    // table (the owner 101, the other 102). It logs in at its 10th update; then, at fixed updates,
    // it waits (handling the server's messages, at most 30 s) for the state the next scripted
    // touch needs, so that each touch of the input script lands in a known state whatever the
    // other player's process is doing:
    //   update 11: both seats occupied (the area shown); logs the board view's geometry;
    //   the owner at 50: the other seat ready (the other taps its ready key at 30);
    //   updates 100 + 120 k: the player's turn (its touches at +40 and +50 pick and place);
    //   after its last move: the round's end (the message box with command 50), logged; a
    //   screenshot "table-<id>-won.png" 40 updates later, the quit 10 after that.
    // Each player also shoots "table-<id>-before.png" at the wait of its last move.
    public class PlayerTableBehaviour : ScriptHost
    {
        public const int Owner = 101, Other = 102;
        public const int TurnStart = 100, TurnEvery = 120;

        int me = -1, shotAt = -1;
        bool ended;

        static void WaitFor(System.Func<bool> condition, string what)
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while (!condition() && waited.ElapsedMilliseconds < 30000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
            if (!condition())
                Debug.Log("[table] gave up waiting for " + what);
        }

        static int Occupied()
        {
            int n = 0;
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
                if (AreaBase.Seat(i).id != -1)
                    n++;
            return n;
        }

        static SoftCommand BoxCommand()
        {
            MessageBox box = GameController.MessageBox;
            if (box == null || GameController.ActiveDialog != box)
                return null;
            return box.MiddleCommand ?? box.LeftCommand ?? box.RightCommand;
        }

        int Moves() { return me == Owner ? 5 : 4; }

        void LateUpdate()
        {
            FiveInRowArea area = FiveInRowArea.GetInstance();
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Player";
                Debug.Log("[table] starting the connection");
                GameController.StartConnection();
            }
            if (updateCount == 11)
            {
                WaitFor(() => GameController.CurrentScreen == area && Occupied() == 2, "both seats");
                // The login's keyboard came back with the connection: closed again, the screen
                // (and with it the area, through its relayout) is laid out at its whole size.
                LoginFormExit.Leave();
                me = GameSettings.Player != null ? GameSettings.Player.id : -1;
                Debug.Log("[table] seated as " + me + " in seat " + AreaBase.PlayerSeat + ": view " + area.viewLeft + " " + area.viewTop + " " +
                          area.viewWidth + " " + area.viewHeight + " cell " + FiveInRowArea.CellSize + " screen " + GameController.ScreenWidth + " " +
                          GameController.ScreenHeight + " top " + GameController.TopOffset);
            }
            if (me == -1)
                return;
            if (me == Owner && updateCount == 50)
            {
                WaitFor(() => AreaBase.FindSeat(Other) != null && AreaBase.FindSeat(Other).areaFlag, "the other player's ready mark");
                Debug.Log("[table] the other player is ready at update " + updateCount);
            }
            int k = (updateCount - TurnStart) / TurnEvery;
            if (updateCount >= TurnStart && (updateCount - TurnStart) % TurnEvery == 0 && k < Moves())
            {
                WaitFor(() => AreaBase.IsPlaying && area.TurnId == me, "the turn");
                if (k == Moves() - 1)
                    Application.CaptureScreenshot("table-" + me + "-before.png");
                Debug.Log("[table] turn " + k + " at update " + updateCount + ": scroll " + area.scrollX + " " + area.scrollY + " target " +
                          area.scrollTargetX + " " + area.scrollTargetY + " cursor " + area.cursorX + " " + area.cursorY);
            }
            if (!ended && updateCount == TurnStart + TurnEvery * Moves())
            {
                WaitFor(() => BoxCommand() != null && BoxCommand().Id == 50, "the round's end");
                ended = true;
                SoftCommand command = BoxCommand();
                Debug.Log("[table] round end at update " + updateCount + ": '" + GameController.MessageBox.text + "' command " +
                          (command != null ? command.Id : -1) + " line " + area.winX + " " + area.winY + " " + area.winDx + " " + area.winDy);
                shotAt = updateCount + 40;
            }
            if (updateCount == shotAt)
            {
                Application.CaptureScreenshot("table-" + me + "-won.png");
                Debug.Log("[table] shot at update " + updateCount + ": scroll " + area.scrollX + " " + area.scrollY);
            }
            if (shotAt > 0 && updateCount == shotAt + 10)
                Application.Quit();
        }
    }
}
