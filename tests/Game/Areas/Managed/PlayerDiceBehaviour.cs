using System.Diagnostics;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour of one of five players at the dice table (kind 22) served by the
    // peer's table: the owner 101 (who never bets) and the bettors 102 to 105. It logs in at its
    // 10th update; then, at fixed updates, it waits (PlayerCardTable.WaitFor)
    // for the state the next scripted touch needs:
    //   update 11: every seat occupied; logs the seat, the squares' grid and the soft keys;
    //   the owner at 50: the four bettors ready (they tap their ready key at 30);
    //   update 100: the game started; logged;
    //   the bettors at 150: the bettor before (102 none) has its bets on the table, so that the
    //   bets reach the server in seat order; the squares are tapped from 160, the confirm key
    //   follows at 200; at 195 the chips counted on the squares are logged (the owner logs its
    //   squares too: its taps at 160 add nothing);
    //   update 400: the payouts arrived and the dice strip with them; logged; the dice stopped
    //   on their faces are shot as "dice-<id>-payouts.png" at 410; the quit at 420.
    public class PlayerDiceBehaviour : ScriptHost
    {
        public const int Owner = 101, Players = 5;
        public const int StartedAt = 100, BetWaitAt = 150, CountedAt = 195, PayoutsAt = 400, ShotAt = 410, QuitAt = 420;

        int me = -1;

        static void WaitFor(System.Func<bool> condition, string what) { PlayerCardTable.WaitFor(condition, "dice", what); }

        static int Occupied()
        {
            int n = 0;
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
                if (AreaBase.Seat(i).id != -1)
                    n++;
            return n;
        }

        static bool BettorsReady()
        {
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                if (seat.id == -1 || (seat.id != Owner && !seat.areaFlag))
                    return false;
            }
            return Occupied() == Players;
        }

        static string Counts(ListArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int k = 0; k < area.squares.Count(); k++)
                text.Append(k > 0 ? " " : "").Append(((BetSquare)area.squares.Get(k)).count);
            return text.ToString();
        }

        static string Bets(ListArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int s = 0; s < ListArea.Seats; s++)
            {
                text.Append(s > 0 ? " | " : "");
                for (int k = 0; k < ListArea.Squares; k++)
                    text.Append(k > 0 ? " " : "").Append(area.seatBets[s][k]);
            }
            return text.ToString();
        }

        static string Dice(ListArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < area.dice.Count(); i++)
            {
                RollingDie die = (RollingDie)area.dice.Get(i);
                text.Append(i > 0 ? " " : "").Append(die.face).Append(die.stopped ? "" : "~").Append('@').Append(die.x).Append(',').Append(die.y);
            }
            return text.ToString();
        }

        static string Balances()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                text.Append(i > 0 ? ", " : "").Append(seat.id).Append(' ').Append(seat.GetBalance());
            }
            return text.ToString();
        }

        void LateUpdate()
        {
            ListArea area = ListArea.GetInstance();
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Player";
                Debug.Log("[dice] starting the connection");
                GameController.StartConnection();
            }
            if (updateCount == 11)
            {
                WaitFor(() => GameController.CurrentScreen == area && Occupied() == Players, "every seat");
                LoginFormExit.Leave();
                me = GameSettings.Player != null ? GameSettings.Player.id : -1;
                BetSquare first = area.squares.Count() > 0 ? (BetSquare)area.squares.Get(0) : null;
                Debug.Log("[dice] seated as " + me + " in seat " + AreaBase.PlayerSeat + ": squares from " + (first != null ? first.x + " " + first.y : "none") +
                          " size " + ListArea.SquareWidth + " keys " + PlayerCardTable.Key(0) + " " + PlayerCardTable.Key(1) + " " + PlayerCardTable.Key(2));
            }
            if (me == -1)
                return;
            if (me == Owner && updateCount == 50)
            {
                WaitFor(BettorsReady, "the bettors' ready marks");
                Debug.Log("[dice] the bettors are ready");
            }
            if (updateCount == StartedAt)
            {
                WaitFor(() => AreaBase.IsPlaying, "the start");
                Debug.Log("[dice] started at update " + updateCount + ": seconds " + area.gameSeconds + " action " + PlayerCardTable.Command(area.actionCommand) +
                          " right " + PlayerCardTable.Command(area.RightCommand));
            }
            if (updateCount == BetWaitAt && me > Owner + 1)
            {
                int before = AreaBase.SeatIndexOf(me - 1);
                WaitFor(() => before >= 0 && area.seatHasBet[before], "the bets of " + (me - 1));
            }
            if (updateCount == CountedAt)
                Debug.Log("[dice] counted at update " + updateCount + ": squares " + Counts(area) + " taps " + area.tapCount + " right " +
                          PlayerCardTable.Command(area.RightCommand));
            if (updateCount == PayoutsAt)
            {
                WaitFor(() => AreaBase.IsRoundSettled && area.payouts != null && BettingIcons.Icon(BettingIcons.Dice) != null, "the payouts");
                Debug.Log("[dice] payouts at update " + updateCount + ": " + PlayerCardTable.Bubbles() + "; " + Balances() + "; bets " + Bets(area) +
                          "; results " + area.dieResults[0] + " " + area.dieResults[1] + " " + area.dieResults[2]);
            }
            if (updateCount == ShotAt)
            {
                Application.CaptureScreenshot("dice-" + me + "-payouts.png");
                Debug.Log("[dice] dice at update " + updateCount + ": " + Dice(area));
            }
            if (updateCount == QuitAt)
                Application.Quit();
        }
    }
}
