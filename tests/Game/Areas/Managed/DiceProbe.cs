using System;
using System.Collections.Generic;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The dice betting table on the host level's controller: five seats at table (3, 4) on a
    // 480 x 320 screen at scale 1, the player at seat 0 (id 1), the others ids 2.. (seat 4
    // empty); each call sets the table up from its arguments and puts the statics back.
    public static class DiceProbe
    {
        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, full = GameController.FullHeight;
            readonly int unit = UiComponent.Unit, frame = GameController.FrameCounter;
            readonly GameCharacter player = GameSettings.Player;
            readonly UiFont numbers = GameController.Font0;

            public Saved()
            {
                LoginFormExit.Leave();
                if (ScreenMath.cosTable == null)
                    ScreenMath.InitTables();
                // The recording surfaces see pictures and fills; texts need the GUI pass.
                GameController.Font0 = null;
                AreaBase.ResetTableForTests();
                ListArea.ResetForTests();
                AreaBase.Members = new ObjectList();
                GameController.ScreenWidth = 480;
                GameController.ScreenHeight = 320;
                GameController.FullHeight = 320;
                UiComponent.Unit = 1;
            }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.FullHeight = full;
                UiComponent.Unit = unit;
                GameController.FrameCounter = frame;
                GameSettings.Player = player;
                GameController.Font0 = numbers;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                AreaBase.ResetTableForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.Current = null;
                AreaBase.TableMode = 0;
                ListArea.ResetForTests();
            }
        }

        // The table joined with the owner given, the game started for `seconds`.
        static ListArea Game(int owner, int seconds)
        {
            GameCharacter me = new GameCharacter();
            me.id = 1;
            GameSettings.Player = me;
            AreaBase.SeatCount = 5;
            ObjectList seats = new ObjectList();
            foreach (int id in new[] { 1, 2, 3, 4, -1 })
            {
                GameCharacter seat = id == 1 ? me : new GameCharacter();
                seat.id = id;
                seat.SetName("p" + id);
                seats.Add(seat);
            }
            ListArea area = ListArea.GetInstance();
            area.JoinTable(3, 4, owner, 0, seats);
            AreaBase.Current = area;
            area.StartGame((sbyte)seconds);
            return area;
        }

        // `taps` taps on square `square`: { the square's count, the tap count, chip labels }.
        public static int[] Taps(int square, int taps)
        {
            using (new Saved())
            {
                ListArea area = Game(4, 30);
                BetSquare target = (BetSquare)area.squares.Get(square);
                for (int i = 0; i < taps; i++)
                {
                    GameController.OnPointerPressed(target.x + 1, target.y + 1);
                    area.ProcessInput();
                    GameController.OnPointerReleased(target.x + 1, target.y + 1);
                    GameController.PointerReleased = false;
                }
                return new[] { target.count, area.tapCount, area.chipLabels.Count() };
            }
        }

        // The area made on the 480 x 320 screen at scale 1, one tap on square 1, then the screen
        // changed to width x height at display scale `unit` and the controller's relayout:
        // { square size, each square's x and y, square 1's count, square 1's count after a tap
        // on its new place }.
        public static int[] Relaid(int width, int height, int unit)
        {
            using (new Saved())
            {
                ListArea area = Game(4, 30);
                BetSquare one = (BetSquare)area.squares.Get(1);
                Tap(area, one.x + 1, one.y + 1);
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = GameController.FullHeight = height;
                UiComponent.Unit = unit;
                area.Relayout();
                List<int> result = new List<int> { ListArea.SquareWidth };
                for (int k = 0; k < area.squares.Count(); k++)
                {
                    BetSquare square = (BetSquare)area.squares.Get(k);
                    result.Add(square.x);
                    result.Add(square.y);
                }
                one = (BetSquare)area.squares.Get(1);
                result.Add(one.count);
                Tap(area, one.x + ListArea.SquareWidth - 1, one.y + ListArea.SquareHeight - 1);
                result.Add(one.count);
                return result.ToArray();
            }
        }

        static void Tap(ListArea area, int x, int y)
        {
            GameController.OnPointerPressed(x, y);
            area.ProcessInput();
            GameController.OnPointerReleased(x, y);
            GameController.PointerReleased = false;
        }

        // The game's commands for the owner given, then the timer run out after two taps on
        // square 1: "action <id> right <id> locked <0/1> state <bet state>" (the requests go to
        // the peer).
        public static string Expire(int owner)
        {
            using (new Saved())
            {
                ListArea area = Game(owner, 30);
                string commands = "action " + (area.actionCommand == null ? "none" : area.actionCommand.Id.ToString())
                    + " right " + (area.RightCommand == null ? "none" : area.RightCommand.Id.ToString());
                area.selectedSquare = 1;
                area.OnCommandFour();
                area.OnCommandFour();
                AreaBase.TimerNow -= 31;
                area.Update();
                return commands + " locked " + (area.locked ? 1 : 0) + " state " + area.betState;
            }
        }

        // The dice of 37 (the answer 21 goes to the peer): { dice made, countdown shown before,
        // countdown shown after }.
        public static int[] Dice(int a, int b, int c)
        {
            using (new Saved())
            {
                ListArea area = Game(4, 30);
                int before = area.CountdownShown() ? 1 : 0;
                area.ApplyDice(new[] { (sbyte)a, (sbyte)b, (sbyte)c });
                return new[] { area.dice.Count(), before, area.CountdownShown() ? 1 : 0 };
            }
        }

        public static int ChipColour(int column) { return ListArea.ChipColour(column); }

        // A chip at x stepping toward target: x after each of n steps; arrived once it lands
        // while arriving.
        public static int[] ChipSteps(int x, int target, int n)
        {
            MovingChip chip = new MovingChip();
            chip.x = x;
            chip.targetX = target;
            chip.arriving = true;
            int[] xs = new int[n + 1];
            for (int i = 0; i < n; i++)
            {
                chip.Step();
                xs[i] = chip.x;
            }
            xs[n] = chip.arrived ? 1 : 0;
            return xs;
        }

        // Seat 1's bets (21) with those amounts, painted: { chips in the list, chips drawn }.
        public static int[] DrawnChips(int[] amounts)
        {
            using (new Saved())
            {
                ListArea area = Game(4, 30);
                DuelRecorder recorder = new DuelRecorder();
                recorder.AddIcon(870, 23, 23 * 4);
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recorder;
                for (int i = 0; i < ListArea.Squares; i++)
                    area.seatBets[1][i] = (sbyte)amounts[i];
                area.ApplySeatBets(1);
                area.PaintContent(surface);
                return new[] { area.movingChips.Count(), recorder.Count("icon870") };
            }
        }

        // A die rolling for n frames (frame counter 0, 1, ...), then stopped on `final`: its face
        // after each frame, then after the stop.
        public static int[] Die(int number, int n, int final)
        {
            using (new Saved())
            {
                new RollingDie(0, 0, 0);
                ListArea.GetInstance();
                RollingDie die = new RollingDie(number, 0, 0);
                int[] faces = new int[n + 1];
                for (int i = 0; i < n; i++)
                {
                    GameController.FrameCounter = i;
                    die.Step();
                    faces[i] = die.face;
                }
                die.finalFace = final;
                die.stopped = true;
                GameController.FrameCounter = n;
                die.Step();
                faces[n] = die.face;
                return faces;
            }
        }

        public static int[] FaceSequence(int number)
        {
            using (new Saved())
            {
                ListArea.GetInstance();
                return (int[])RollingDie.FaceSequences[number].Clone();
            }
        }

        // A move granted to the player (100), then source and destination picks: the requests go
        // to the peer; "first <p> second <p> right <id>".
        public static string Move(int from, int to)
        {
            using (new Saved())
            {
                ListArea area = Game(4, 30);
                area.GrantMove(0);
                area.selectedSquare = (sbyte)from;
                area.PickSquare();
                string afterFirst = " right " + (area.RightCommand == null ? "none" : area.RightCommand.Id.ToString());
                area.selectedSquare = (sbyte)to;
                area.PickSquare();
                return "first " + area.firstPick + " second " + area.secondPick + afterFirst;
            }
        }
    }
}
