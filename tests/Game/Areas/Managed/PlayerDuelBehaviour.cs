using System.Diagnostics;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour of one of two players at a gem duel table served by the peer's table
    // (the owner 101, the other 102). It logs in at its 10th update; then, at fixed updates, it
    // waits (handling the server's messages, at most 30 s) for the state the next scripted touch
    // needs, so that each touch of the input script lands in a known state whatever the other
    // player's process is doing:
    //   update 11: both seats occupied (the area shown); logs the board's place, the cell size
    //   and the soft keys' centres;
    //   the owner at 50: the other seat ready (the other taps its ready key at 30);
    //   its turn (the owner at 200, the other at 400): the board settled and the swap offered;
    //   logs it and shoots "duel-<id>-board.png" (the drag follows at +10);
    //   update 600: the duel's end (51), logged with the bars; the right key (command 3) is
    //   tapped at 620; the quit at 660.
    public class PlayerDuelBehaviour : ScriptHost
    {
        public const int Owner = 101, Other = 102;
        public const int OwnerTurnAt = 200, OtherTurnAt = 400, EndAt = 600, QuitAt = 660;

        int me = -1;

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
                Debug.Log("[duel] gave up waiting for " + what);
        }

        static int Occupied()
        {
            int n = 0;
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
                if (AreaBase.Seat(i).id != -1)
                    n++;
            return n;
        }

        static string Key(int k)
        {
            SlotEntry slot = GameController.SlotEntries[k];
            if (slot == null)
                return "none";
            return (slot.X + ScreenBase.softButtonWidth / 2) + " " + (slot.Y + GameController.TopOffset + UiComponent.CommandBarHeight / 2);
        }

        static string Bars(ScrollingArea area, int id)
        {
            GameCharacter f = area.Figure(id);
            return f == null ? "none" : "hp " + (f.gaugeA + f.gaugeADelta) + "/" + f.gaugeAMax + " mana " + (f.gaugeB + f.gaugeBDelta) + "/" + f.gaugeBMax;
        }

        void LateUpdate()
        {
            ScrollingArea area = ScrollingArea.GetInstance();
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                // The result list's fill and opening go to the log as the test reads them.
                ListPopup.Observer = (what, values) => ObservedValues.Call(what, values);
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Player";
                Debug.Log("[duel] starting the connection");
                GameController.StartConnection();
            }
            if (updateCount == 11)
            {
                WaitFor(() => GameController.CurrentScreen == area && Occupied() == 2, "both seats");
                LoginFormExit.Leave();
                me = GameSettings.Player != null ? GameSettings.Player.id : -1;
                Debug.Log("[duel] seated as " + me + " in seat " + AreaBase.PlayerSeat + ": screen " + GameController.ScreenWidth + " " +
                          GameController.ScreenHeight + " top " + GameController.TopOffset + " keys " + Key(0) + " " + Key(1) + " " + Key(2));
            }
            if (me == -1)
                return;
            if (me == Owner && updateCount == 50)
            {
                WaitFor(() => AreaBase.FindSeat(Other) != null && AreaBase.FindSeat(Other).areaFlag, "the other player's ready mark");
                Debug.Log("[duel] the other player is ready at update " + updateCount);
            }
            if (updateCount == (me == Owner ? OwnerTurnAt : OtherTurnAt))
            {
                WaitFor(() => AreaBase.IsPlaying && area.TurnId == me && area.ActionCommand == area.SelectCommand && !area.Busy, "the turn");
                Application.CaptureScreenshot("duel-" + me + "-board.png");
                Debug.Log("[duel] turn at update " + updateCount + ": board " + area.OriginX + " " + area.OriginY + " cell " + area.CellSize + " " +
                          Bars(area, Owner) + ", " + Bars(area, Other));
            }
            if (updateCount == EndAt)
            {
                WaitFor(() => area.GameOver && area.RightCommand == AreaBase.CommandThree, "the duel's end");
                Debug.Log("[duel] over at update " + updateCount + ": winner " + area.WinnerId + " " + Bars(area, Owner) + ", " + Bars(area, Other));
            }
            if (updateCount == QuitAt)
            {
                Debug.Log("[duel] after command 3: playing " + AreaBase.IsPlaying + " over " + area.GameOver);
                Application.Quit();
            }
        }
    }
}
