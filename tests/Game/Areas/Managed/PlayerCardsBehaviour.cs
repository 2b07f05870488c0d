using System.Diagnostics;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // What the table games' player behaviours share: the login, the waits (handling the server's
    // messages, at most 60 s) and the lines they log of the table.
    public static class PlayerCardTable
    {
        public const int Owner = 101;
        public const int Players = 4;

        // Set once a wait has given up: the run has failed, and every later wait only says so,
        // so that the player reaches its quit (the frame limit is not checked inside a wait).
        static bool gaveUp;

        public static void WaitFor(System.Func<bool> condition, string tag, string what)
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while (!gaveUp && !condition() && waited.ElapsedMilliseconds < 60000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
            if (!condition())
            {
                gaveUp = true;
                Debug.Log("[" + tag + "] gave up waiting for " + what);
            }
        }

        public static void Login(string tag)
        {
            LoginFormExit.Leave();
            GameController.Painter.LoadSharedImages();
            // The cards' pictures (the hall loads them when it opens; these tables are entered
            // straight from the login).
            GameController.Painter.LoadSpriteFrames();
            LoginScreen.GetInstance().FirstFieldText = "Player";
            Debug.Log("[" + tag + "] starting the connection");
            GameController.StartConnection();
        }

        public static int Occupied()
        {
            int n = 0;
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
                if (AreaBase.Seat(i).id != -1)
                    n++;
            return n;
        }

        public static bool OthersReady()
        {
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                if (seat.id == -1 || (seat.id != Owner && !seat.areaFlag))
                    return false;
            }
            return Occupied() == Players;
        }

        public static string Key(int k)
        {
            SlotEntry slot = GameController.SlotEntries[k];
            if (slot == null)
                return "none";
            return (slot.X + ScreenBase.softButtonWidth / 2) + " " + (slot.Y + GameController.TopOffset + UiComponent.CommandBarHeight / 2);
        }

        public static string Command(SoftCommand command) { return command == null ? "none" : command.Id.ToString(); }

        // Every seat's bubble: "id: text" in seat order, "-" for none.
        public static string Bubbles()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                if (i > 0)
                    text.Append(", ");
                text.Append(seat.id).Append(": ").Append(seat.bubble == null ? "-" : string.Join(" ", seat.bubble.lines));
            }
            return text.ToString();
        }
    }

    // The game's behaviour of one of four players at the rummy table (kind 7) served by the
    // peer's table (the owner 101, then 102, 103, 104). It logs in at its 10th update; then, at
    // fixed updates, it waits for the state the next scripted touch needs, so that each touch of
    // the input script lands in a known state whatever the other processes are doing:
    //   update 11: every seat occupied; logs the seat, the screen and the soft keys' centres;
    //   the owner at 50: the three other seats ready (they tap their ready key at 30);
    //   the owner at 100: its turn after the opening discard (take and draw offered), the dealt
    //   hand settled: logged and shot as "rummy-101-dealt.png" (the draw key follows at 110);
    //   the owner at 150: the drawn card in the hand, the discard key offered (a card is raised
    //   at 160 and discarded at 180);
    //   102 at 200: its turn (the draw key at 210); at 250: the drawn card made the third meld,
    //   the lay-down key offered (tapped at 260);
    //   update 400: the round's result; logged; the quit at 420.
    public class PlayerRummyBehaviour : ScriptHost
    {
        public const int Taker = 102;
        public const int OwnerTurnAt = 100, OwnerDrawnAt = 150, TakerTurnAt = 200, TakerDrawnAt = 250, ResultAt = 400, QuitAt = 420;

        int me = -1;

        static bool Settled(MainArea area)
        {
            for (int i = 0; i < MainArea.HandSlots; i++)
            {
                PlayingCard card = area.hand[i];
                if (card.value != -1 && (card.flagC != 0 || card.x != card.targetX || card.y != card.targetY))
                    return false;
            }
            return true;
        }

        // The hand: "value/group@x,y" per filled slot.
        static string Hand(MainArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < MainArea.HandSlots; i++)
            {
                PlayingCard card = area.hand[i];
                if (card.value == -1)
                    continue;
                if (text.Length > 0)
                    text.Append(' ');
                text.Append(card.value).Append('/').Append(card.flagA).Append('@').Append(card.x).Append(',').Append(card.y);
            }
            return text.ToString();
        }

        static string Row(int[] values)
        {
            StringBuilder text = new StringBuilder();
            foreach (int v in values)
                text.Append(text.Length > 0 ? " " : "").Append(v);
            return text.ToString();
        }

        static string Keys(MainArea area) { return PlayerCardTable.Command(area.MiddleCommand) + " " + PlayerCardTable.Command(area.RightCommand); }

        void Log(MainArea area, string what)
        {
            Debug.Log("[rummy] " + what + " at update " + updateCount + ": turn " + area.TurnId + " keys " + Keys(area) + " hand " + Hand(area));
        }

        void LateUpdate()
        {
            MainArea area = MainArea.GetInstance();
            if (updateCount == 10)
                PlayerCardTable.Login("rummy");
            if (updateCount == 11)
            {
                PlayerCardTable.WaitFor(() => GameController.CurrentScreen == area && PlayerCardTable.Occupied() == PlayerCardTable.Players, "rummy", "every seat");
                LoginFormExit.Leave();
                me = GameSettings.Player != null ? GameSettings.Player.id : -1;
                Debug.Log("[rummy] seated as " + me + " in seat " + AreaBase.PlayerSeat + ": screen " + GameController.ScreenWidth + " " +
                          GameController.ScreenHeight + " card " + AreaBase.CardWidth + " " + AreaBase.CardHeight + " keys " + PlayerCardTable.Key(0) +
                          " " + PlayerCardTable.Key(1) + " " + PlayerCardTable.Key(2));
            }
            if (me == -1)
                return;
            if (me == PlayerCardTable.Owner && updateCount == 50)
            {
                PlayerCardTable.WaitFor(PlayerCardTable.OthersReady, "rummy", "the other players' ready marks");
                Debug.Log("[rummy] the other players are ready");
            }
            if (me == PlayerCardTable.Owner && updateCount == OwnerTurnAt)
            {
                PlayerCardTable.WaitFor(() => AreaBase.IsPlaying && area.TurnId == me && area.MiddleCommand == area.takeCommand && Settled(area), "rummy", "the turn");
                Application.CaptureScreenshot("rummy-" + me + "-dealt.png");
                Log(area, "turn");
            }
            if (me == PlayerCardTable.Owner && updateCount == OwnerDrawnAt)
            {
                PlayerCardTable.WaitFor(() => area.hand[9].value != -1 && area.MiddleCommand == AreaBase.CommandFour && Settled(area), "rummy", "the drawn card");
                Log(area, "drawn");
            }
            if (me == Taker && updateCount == TakerTurnAt)
            {
                PlayerCardTable.WaitFor(() => AreaBase.IsPlaying && area.TurnId == me && area.MiddleCommand == area.takeCommand && Settled(area), "rummy", "the turn");
                Log(area, "turn");
            }
            if (me == Taker && updateCount == TakerDrawnAt)
            {
                PlayerCardTable.WaitFor(() => area.hand[9].value != -1 && area.MiddleCommand == area.layDownCommand && Settled(area), "rummy", "the third meld");
                Log(area, "melded");
            }
            if (updateCount == ResultAt)
            {
                PlayerCardTable.WaitFor(() => area.roundOver && area.MiddleCommand == AreaBase.CommandThree, "rummy", "the result");
                int seat = AreaBase.SeatIndexOf(Taker);
                Debug.Log("[rummy] result at update " + updateCount + ": " + PlayerCardTable.Bubbles() + "; melds of " + Taker + " " +
                          (seat >= 0 ? Row(area.laidMelds[seat]) : "none") + "; remaining of " + PlayerCardTable.Owner + " " +
                          Row(area.remainingCards[AreaBase.SeatIndexOf(PlayerCardTable.Owner)]));
            }
            if (updateCount == QuitAt)
                Application.Quit();
        }
    }

    // The game's behaviour of one of four players at the shedding table (kind 3): the owner 101
    // leads with the lowest card, 102 beats it, 103 passes, 104 beats again and the server ranks
    // the table. Its waits, at fixed updates:
    //   update 11: every seat occupied, logged; the owner at 50: the others ready;
    //   update 100: the deal (the hand's cards fly in one after the other from the last, which
    //   takes some 220 updates);
    //   the owner at 400: its turn, the hand settled: logged and shot as "shedding-101-dealt.png"
    //   (its second card tapped at 410 and played at 420, refused; at 425 logged; that card
    //   tapped back down at 430, the lowest tapped at 440 and played at 460); 102 at 500 and
    //   104 at 600: its turn (its lowest card tapped at +10, logged at +25, played at +30); 103 at
    //   550: its turn (the pass key at 560, logged at 575, the question box's confirmation, its
    //   left button, at 580);
    //   update 700: every rank shown; logged; the quit at 720.
    public class PlayerSheddingBehaviour : ScriptHost
    {
        public const int DealtAt = 100, OwnerTurnAt = 400, SecondTurnAt = 500, PasserTurnAt = 550, FourthTurnAt = 600, RanksAt = 700, QuitAt = 720;
        // The wait for the ranks comes some updates before they are logged: the area sets its
        // keys for the settled round in its own update, which does not run inside a wait.
        public const int RanksWaitAt = RanksAt - 10;

        int me = -1;

        static bool Settled(ExtraArea area)
        {
            for (int i = 0; i < area.handCards.Count(); i++)
            {
                PlayingCard card = area.Hand(i);
                if (card.flagC != 0 || card.x != card.targetX || card.y != card.targetY)
                    return false;
            }
            return area.handCards.Count() > 0;
        }

        static string Hand(ExtraArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < area.handCards.Count(); i++)
            {
                PlayingCard card = area.Hand(i);
                text.Append(i > 0 ? " " : "").Append(card.value).Append('@').Append(card.x).Append(',').Append(card.y);
            }
            return text.ToString();
        }

        static string Table(ExtraArea area)
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte v in area.lastPlay)
                text.Append(text.Length > 0 ? " " : "").Append(v);
            return text.ToString();
        }

        static bool Ranked()
        {
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                if (seat.id == -1 || seat.bubble == null || seat.bubble.lines == null || seat.bubble.lines.Length == 0 ||
                    !seat.bubble.lines[0].StartsWith(ExtraAreaTexts.Rank))
                    return false;
            }
            return true;
        }

        static string Balances()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < AreaBase.SeatCount && i < AreaBase.Members.Count(); i++)
            {
                GameCharacter seat = AreaBase.Seat(i);
                text.Append(i > 0 ? ", " : "").Append(seat.id).Append(' ').Append(seat.GetBalance()).Append(" exp ").Append(seat.experience);
            }
            return text.ToString();
        }

        void Log(ExtraArea area, string what)
        {
            Debug.Log("[shedding] " + what + " at update " + updateCount + ": turn " + area.TurnId + " keys " + PlayerCardTable.Command(area.MiddleCommand) +
                      " " + PlayerCardTable.Command(area.RightCommand) + " table " + Table(area) + " hand " + Hand(area));
        }

        int TurnAt()
        {
            switch (me)
            {
            case PlayerCardTable.Owner: return OwnerTurnAt;
            case 102: return SecondTurnAt;
            case 103: return PasserTurnAt;
            default: return FourthTurnAt;
            }
        }

        void LateUpdate()
        {
            ExtraArea area = ExtraArea.GetInstance();
            if (updateCount == 10)
                PlayerCardTable.Login("shedding");
            if (updateCount == 11)
            {
                PlayerCardTable.WaitFor(() => GameController.CurrentScreen == area && PlayerCardTable.Occupied() == PlayerCardTable.Players, "shedding", "every seat");
                LoginFormExit.Leave();
                me = GameSettings.Player != null ? GameSettings.Player.id : -1;
                Debug.Log("[shedding] seated as " + me + " in seat " + AreaBase.PlayerSeat + ": card " + ExtraArea.CardWidth + " " + ExtraArea.CardHeight +
                          " keys " + PlayerCardTable.Key(0) + " " + PlayerCardTable.Key(1) + " " + PlayerCardTable.Key(2));
            }
            if (me == -1)
                return;
            if (me == PlayerCardTable.Owner && updateCount == 50)
            {
                PlayerCardTable.WaitFor(PlayerCardTable.OthersReady, "shedding", "the other players' ready marks");
                Debug.Log("[shedding] the other players are ready");
            }
            if (updateCount == DealtAt)
            {
                PlayerCardTable.WaitFor(() => AreaBase.IsPlaying && area.handCards.Count() == ExtraArea.DealtCards, "shedding", "the deal");
                Debug.Log("[shedding] dealt at update " + updateCount + ": first " + area.TurnId + " must lead the lowest " + area.mustLeadLowest);
            }
            if (updateCount == TurnAt())
            {
                PlayerCardTable.WaitFor(() => AreaBase.IsPlaying && area.TurnId == me && area.RightCommand == area.passCommand && Settled(area), "shedding", "the turn");
                if (me == PlayerCardTable.Owner)
                    Application.CaptureScreenshot("shedding-" + me + "-dealt.png");
                Log(area, "turn");
            }
            if (updateCount == TurnAt() + 25)
            {
                MessageBox box = GameController.MessageBox;
                bool shown = box != null && GameController.ActiveDialog == box;
                GameCharacter own = AreaBase.FindSeat(me);
                Debug.Log("[shedding] before the second touch at update " + updateCount + ": bubble " +
                          (own != null && own.bubble != null ? string.Join(" ", own.bubble.lines) : "-") + " selection " + area.selection.Length + " keys " +
                          PlayerCardTable.Command(area.MiddleCommand) + " " + PlayerCardTable.Command(area.RightCommand) + " box " +
                          (shown ? PlayerCardTable.Command(box.LeftCommand) + " " + PlayerCardTable.Command(box.MiddleCommand) + " " + PlayerCardTable.Command(box.RightCommand) +
                           (box.LeftCommand != null ? " left at " + box.LeftCommand.OptionA + " " + box.LeftCommand.OptionB : "") : "none"));
            }
            if (updateCount == RanksWaitAt)
                PlayerCardTable.WaitFor(() => AreaBase.IsRoundSettled && Ranked(), "shedding", "the ranks");
            if (updateCount == RanksAt)
            {
                Debug.Log("[shedding] ranks at update " + updateCount + ": " + PlayerCardTable.Bubbles() + "; " + Balances() + "; table " + Table(area) +
                          " keys " + PlayerCardTable.Command(area.MiddleCommand));
            }
            if (updateCount == QuitAt)
                Application.Quit();
        }
    }
}
