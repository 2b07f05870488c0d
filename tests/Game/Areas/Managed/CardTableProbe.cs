using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // A painter that tells the card forms apart: each card drawn is one "A|B|C|D value x y" line.
    public class CardFormPainter : UiPainter1x
    {
        public readonly List<string> Lines = new List<string>();
        public override void DrawMapSpriteA(DrawSurface surface, PlayingCard sprite) { Lines.Add("A " + sprite.value + " " + sprite.x + " " + sprite.y); }
        public override void DrawMapSpriteB(DrawSurface surface, PlayingCard sprite) { Lines.Add("B " + sprite.value + " " + sprite.x + " " + sprite.y); }
        public override void DrawMapSpriteC(DrawSurface surface, PlayingCard sprite) { Lines.Add("C " + sprite.value + " " + sprite.x + " " + sprite.y); }
        public override void DrawMapSpriteD(DrawSurface surface, PlayingCard sprite) { Lines.Add("D " + sprite.value + " " + sprite.x + " " + sprite.y); }
    }

    // A font that keeps the texts drawn with it.
    public class CardLabelFont : UiFont
    {
        public readonly List<string> Texts = new List<string>();
        public CardLabelFont() : base(0) { }
        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor) { Texts.Add(text); }
    }

    // The colours and rectangles a surface is asked to fill.
    public class CardFillRecording : ISurfaceRecorder
    {
        public readonly List<string> Lines = new List<string>();
        public void SetColor(int rgb) { Lines.Add("colour " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height) { Lines.Add("fill " + x + " " + y + " " + width + " " + height); return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { return false; }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // The two card tables on the host level's controller: a 320 x 480 screen at scale 1, four
    // seats with the ids 1..4 (the local player's id given), the room and table bytes 3 and 4.
    // Each call puts the controller's statics back afterwards.
    public static class CardTableProbe
    {
        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, unit = UiComponent.Unit;
            readonly int frame = GameController.FrameCounter, centerX = GameController.CenterX, centerY = GameController.CenterY;
            readonly GameCharacter player = GameSettings.Player;
            readonly IUiPainter painter = GameController.Painter;
            readonly UiFont font0 = GameController.Font0, font2 = GameController.Font2;

            public Saved()
            {
                LoginFormExit.Leave();
                AreaBase.ResetTableForTests();
                MainArea.ResetForTests();
                ExtraArea.ResetForTests();
                AreaBase.Members = new ObjectList();
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 480;
                GameController.CenterX = 160;
                GameController.CenterY = 240;
                UiComponent.Unit = 1;
                MainArea.Clock = () => now;
                ExtraArea.Clock = () => now * 1000L;
                now = 1000;
            }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.CenterX = centerX;
                GameController.CenterY = centerY;
                UiComponent.Unit = unit;
                GameController.FrameCounter = frame;
                GameSettings.Player = player;
                GameController.Painter = painter;
                GameController.Font0 = font0;
                GameController.Font2 = font2;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                GameController.HideMessageBox();
                AreaBase.ResetTableForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.Current = null;
                AreaBase.TableMode = 0;
                AreaBase.CurrentMap = AreaBase.CurrentZone = 0;
                MainArea.Clock = GameController.NowSeconds;
                ExtraArea.Clock = GameController.NowMillis;
                MainArea.ResetForTests();
                ExtraArea.ResetForTests();
            }
        }

        static int now;

        static void Seat(AreaBase area, int me)
        {
            GameCharacter player = new GameCharacter();
            player.id = me;
            GameSettings.Player = player;
            AreaBase.SeatCount = 4;
            ObjectList seats = new ObjectList();
            for (int i = 1; i <= 4; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = i;
                seat.SetName("p" + i);
                seat.balanceText = "b" + i;
                seats.Add(seat);
            }
            area.JoinTable(3, 4, 1, 50, seats);
            AreaBase.Current = area;
        }

        // The rummy table joined by player `me`, a round running with `me` on turn.
        static MainArea Rummy(int me)
        {
            MainArea area = MainArea.GetInstance();
            Seat(area, me);
            area.ApplyLayout();
            AreaBase.IsPlaying = true;
            area.TurnId = me;
            return area;
        }

        // The hand from values (-1 empty), groups and raised flags (either may be null), laid
        // out at once.
        static void SetHand(MainArea area, int[] values, int[] groups, int[] raised)
        {
            for (int i = 0; i < MainArea.HandSlots; i++)
            {
                PlayingCard card = new PlayingCard((sbyte)(i < values.Length ? values[i] : -1));
                card.flagA = (sbyte)(groups != null && i < groups.Length ? groups[i] : 0);
                card.flagB = (sbyte)(raised != null && i < raised.Length ? raised[i] : 0);
                area.hand[i] = card;
            }
            area.LayoutHand(false);
            foreach (PlayingCard card in area.hand)
            {
                card.x = card.targetX;
                card.y = card.targetY;
            }
        }

        static string Join(IEnumerable<int> values)
        {
            List<string> parts = new List<string>();
            foreach (int v in values)
                parts.Add(v.ToString());
            return string.Join(" ", parts.ToArray());
        }

        static string Values(MainArea area)
        {
            List<int> v = new List<int>();
            foreach (PlayingCard card in area.hand)
                v.Add(card.value);
            return Join(v);
        }

        static string Groups(MainArea area)
        {
            List<int> v = new List<int>();
            foreach (PlayingCard card in area.hand)
                v.Add(card.flagA);
            return Join(v);
        }

        static string Raised(MainArea area)
        {
            List<int> v = new List<int>();
            foreach (PlayingCard card in area.hand)
                v.Add(card.flagB);
            return Join(v);
        }

        static string Command(SoftCommand command) { return command == null ? "none" : command.Id.ToString(); }

        static string Box()
        {
            return GameController.MessageBox.text;
        }

        // ---- Meld rules -----------------------------------------------------------------------

        public static bool IsRun(int[] values) { return MainArea.IsRun(values); }
        public static bool IsSet(int[] values) { return MainArea.IsSet(values); }
        public static int[] SortValues(int[] values) { return MainArea.SortValues(values); }

        // The group the free card in `slot` joins (0: stays free).
        public static int Attach(int[] values, int[] groups, int slot)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, values, groups, null);
                area.AttachToNeighbourGroup(slot);
                return area.hand[slot].flagA;
            }
        }

        // Regroup with `taken` taken melds: "<centre command> <groups>".
        public static string Regroup(int[] values, int taken)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, values, null, null);
                area.meldsTaken = taken;
                area.MiddleCommand = null;
                area.Regroup();
                return Command(area.MiddleCommand) + " " + Groups(area);
            }
        }

        // CanRemoveFromGroup(slot) with the taken card `takenValue` marking group 1 (-1 none):
        // "<answer> <groups>".
        public static string Remove(int[] values, int[] groups, int[] raised, int takenValue, int slot)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, values, groups, raised);
                if (takenValue != -1)
                    foreach (PlayingCard card in area.hand)
                        if (card.value == takenValue)
                            area.takenMarkers[0] = card;
                bool answer = area.CanRemoveFromGroup(slot);
                return (answer ? "true " : "false ") + Groups(area);
            }
        }

        // ---- Requests -------------------------------------------------------------------------

        // The local player's requests in order: discard of the raised 20; draw; take of the
        // raised 4 and 8 with the discard 12 (a run) and of 1 and 2 with the discard 0 (a set);
        // the lay-down of [group 4: 0, 4, 8][20][group 5: 13, 14, 15][three empty]; attaching
        // the drawn 16 and 0 to the laid meld 4, 8, 12 (nothing for 30).
        public static void SendRequests()
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 20, 30 }, null, new[] { 1, 0 });
                area.OnCommandFour();
                area.OnCommand(8);
                SetHand(area, new[] { 4, 8, 30 }, null, new[] { 1, 1, 0 });
                area.lastDiscard = 12;
                area.OnCommand(7);
                SetHand(area, new[] { 1, 2, 30 }, null, new[] { 1, 1, 0 });
                area.lastDiscard = 0;
                area.OnCommand(7);
                SetHand(area, new[] { 0, 4, 8, 20, 13, 14, 15, -1, -1, -1 }, new[] { 4, 4, 4, 0, 5, 5, 5 }, null);
                area.OnCommand(9);
                int[] row = area.laidMelds[AreaBase.PlayerSeat];
                row[0] = 4; row[1] = 8; row[2] = 12;
                area.TryAttachDrawn(16);
                area.TryAttachDrawn(30);
                area.TryAttachDrawn(0);
            }
        }

        // A refused action (0 take of six, 1 take of one, 2 take of no meld, 3 lay down out of
        // turn, 4 discard of two, 5 discard of none, 6 discard of a card bound to its taken meld):
        // "<text>|<state unchanged>" (nothing is sent: the case checks the peer).
        public static string Refusal(int kind)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                GameController.HideMessageBox();
                GameController.MessageBox.text = "";
                int[] none = null;
                switch (kind)
                {
                case 0: SetHand(area, new[] { 0, 1, 2, 3, 4, 5, 9 }, none, new[] { 1, 1, 1, 1, 1, 1 }); break;
                case 1: SetHand(area, new[] { 0, 9 }, none, new[] { 1 }); break;
                case 2: SetHand(area, new[] { 0, 9 }, none, new[] { 1, 1 }); area.lastDiscard = 30; break;
                case 3: SetHand(area, new[] { 0, 4, 8 }, new[] { 4, 4, 4 }, none); area.TurnId = 2; break;
                case 4: SetHand(area, new[] { 0, 9 }, none, new[] { 1, 1 }); break;
                case 5: SetHand(area, new[] { 0, 9 }, none, none); break;
                case 6:
                    SetHand(area, new[] { 0, 4, 8, 12, 17 }, new[] { 1, 1, 1, 1, 1 }, new[] { 1 });
                    area.takenMarkers[0] = area.hand[4];
                    break;
                }
                SoftCommand middle = area.MiddleCommand = AreaBase.CommandFour, right = area.RightCommand = null;
                string before = Values(area) + "/" + Groups(area) + "/" + Raised(area);
                if (kind <= 2)
                    area.OnCommand(7);
                else if (kind == 3)
                    area.OnCommand(9);
                else
                    area.OnCommandFour();
                string after = Values(area) + "/" + Groups(area) + "/" + Raised(area);
                bool same = before == after && area.MiddleCommand == middle && area.RightCommand == right;
                return Box() + "|" + (same ? "unchanged" : "changed " + before + " -> " + after);
            }
        }

        // ---- Input ----------------------------------------------------------------------------

        // Ten cards 0..9 laid out; a press on card `slot`'s centre, a held move by (dx, dy), then
        // with `release` the release there: "dragged <slot> moved <0|1> raised <flags>".
        public static string Gesture(int slot, int dx, int dy, bool release) { return ScaledGesture(1, slot, dx, dy, release); }

        // The same at display scale `unit` (the thresholds scale with it).
        public static string ScaledGesture(int unit, int slot, int dx, int dy, bool release)
        {
            using (new Saved())
            {
                UiComponent.Unit = unit;
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36 }, null, null);
                PlayingCard pressed = area.hand[slot];
                int x = pressed.x, y = pressed.y;
                GameController.OnPointerPressed(x, y);
                area.ProcessInput();
                int dragged = area.draggedIndex;
                PlayingCard card = dragged >= 0 ? area.hand[dragged] : null;
                int cx = card != null ? card.x : 0, cy = card != null ? card.y : 0;
                GameController.PointerX = x + dx;
                GameController.PointerY = y + dy;
                area.ProcessInput();
                bool moved = card != null && (card.x != cx || card.y != cy);
                if (release)
                {
                    GameController.OnPointerReleased(x + dx, y + dy);
                    area.ProcessInput();
                }
                return "dragged " + dragged + " moved " + (moved ? 1 : 0) + " raised " + Raised(area);
            }
        }

        // Ten cards 0..9 (values 0, 4, .. 36) at rest; card `from` dropped at (its x + dx, its y +
        // dy) and moved into slot `to`: "values <slot order> | targets <target x per slot> |
        // dropped <x>,<y> homes <home x per slot before>".
        public static string MoveHand(int from, int to, int dx, int dy)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36 }, null, null);
                List<int> homes = new List<int>();
                foreach (PlayingCard card in area.hand)
                    homes.Add(card.x);
                PlayingCard dragged = area.hand[from];
                dragged.x += dx;
                dragged.y += dy;
                int dropX = dragged.x, dropY = dragged.y;
                area.MoveHandCard(from, to);
                List<int> values = new List<int>(), targets = new List<int>();
                foreach (PlayingCard card in area.hand)
                {
                    values.Add(card.value);
                    targets.Add(card.targetX);
                }
                return "values " + Join(values) + " | targets " + Join(targets) + " | dropped " + (dragged.x - dropX) + "," + (dragged.y - dropY) +
                       " homes " + Join(homes);
            }
        }

        // ---- Turn timer -----------------------------------------------------------------------

        // The turn started `elapsed` seconds ago with a limit of `limit`, in phase 0 (take or
        // draw offered) or 1 (discard offered) with the hand given: "<centre> <right>" after the
        // check (the requests go to the peer).
        public static string Timer(int elapsed, int limit, int phase, int[] values, int[] groups)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, values, groups, null);
                AreaBase.TimerSeconds = limit;
                area.StartTurnTimer();
                now += elapsed;
                if (phase == 0)
                    area.SetTakeOrDrawCommands();
                else
                {
                    area.MiddleCommand = AreaBase.CommandFour;
                    area.RightCommand = null;
                }
                area.CheckTurnTimer();
                return Command(area.MiddleCommand) + " " + Command(area.RightCommand);
            }
        }

        // ---- Server messages ------------------------------------------------------------------

        static void Dispatch(ISubHandler handler, int command, int[] body)
        {
            sbyte[] bytes = new sbyte[body.Length + 2];
            bytes[0] = 3;
            bytes[1] = 4;
            for (int i = 0; i < body.Length; i++)
                bytes[i + 2] = (sbyte)body[i];
            handler.Handle(new NetMessage((sbyte)command, bytes));
        }

        static int[] Int(int v) { return new[] { (v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255 }; }

        static int[] Concat(params object[] parts)
        {
            List<int> all = new List<int>();
            foreach (object part in parts)
            {
                if (part is int[])
                    all.AddRange((int[])part);
                else
                    all.Add((int)part);
            }
            return all.ToArray();
        }

        // Command 20 dealing nine cards, first player `first`, to player 1: "<centre> <right>
        // <values>".
        public static string Deal(int first, int[] cards)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                AreaBase.IsPlaying = false;
                area.MiddleCommand = AreaBase.CommandFour;
                area.RightCommand = area.drawCommand;
                Dispatch(new MainAreaMessageHandler(), 20, Concat(30, cards, Int(first), Int(first)));
                return Command(area.MiddleCommand) + " " + Command(area.RightCommand) + " " + Values(area);
            }
        }

        // A discard (21) of 40 into row place 1 by player `discarder` while player 1 (seat 0,
        // the bottom) watches; own discards come from hand slot 2 (the hand 10, 20, 40, 50):
        // { start x, start y, discard anchor x, y of its position, card width, height, screen
        // width, hand x, y of slot 2, position }.
        public static int[] DiscardStart(int discarder)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 10, 20, 40, 50 }, null, null);
                PlayingCard own = area.hand[2];
                own.x += 3;
                own.y -= 7;
                int hx = own.x, hy = own.y;
                Dispatch(new MainAreaMessageHandler(), 21, Concat(Int(2), Int(discarder), 40, 1));
                int s = AreaBase.SeatIndexOf(discarder);
                PlayingCard card = area.discardRows[s][1];
                int p = AreaBase.SeatAnchorMap[s];
                SlotEntry a = MainArea.DiscardAnchors[p];
                return new[] { card.x, card.y, a.X, a.Y, AreaBase.CardWidth, AreaBase.CardHeight, GameController.ScreenWidth, hx, hy, p };
            }
        }

        static string Row(PlayingCard[] row)
        {
            List<int> v = new List<int>();
            foreach (PlayingCard card in row)
                v.Add(card == null ? -9 : card.value);
            return Join(v);
        }

        // Player 3 discarded 20 into place 1, the marker player `marker` has 30 in place 0 (when
        // it is not 3); player 2 takes (64 ok): "<player 3's row>/<the marker's row>".
        public static string TakeRefill(int marker)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                area.ApplyLayout();
                int d = AreaBase.SeatIndexOf(3), m = AreaBase.SeatIndexOf(marker);
                if (marker != 3)
                {
                    area.discardRows[m][0] = new PlayingCard(30);
                    area.discardSlot[m] = 0;
                }
                area.discardRows[d][1] = new PlayingCard(20);
                area.discardSlot[d] = 1;
                area.lastDiscarder = 3;
                area.lastDiscard = 20;
                area.markerPlayer = marker;
                area.TurnId = 2;
                Dispatch(new MainAreaMessageHandler(), 64, Concat(Int(3), 1, 0, 2));
                return Row(area.discardRows[d]) + "/" + Row(area.discardRows[m]);
            }
        }

        static string BubbleOf(GameCharacter seat)
        {
            return seat.bubble == null ? "-" : string.Join(" ", seat.bubble.lines);
        }

        // 51 with these results (no remaining cards): "<bubble of seat 0>|...|<seat 3>".
        public static string RoundResult(int[] results)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                Dispatch(new MainAreaMessageHandler(), 51, Concat(Int(0), Int(0), Int(0), Int(0), Int(results[0]), Int(results[1]), Int(results[2]), Int(results[3])));
                List<string> bubbles = new List<string>();
                for (int i = 0; i < 4; i++)
                    bubbles.Add(BubbleOf(AreaBase.Seat(i)));
                return string.Join("|", bubbles.ToArray()) + "|" + (area.roundOver ? "over" : "running");
            }
        }

        // 65 by player 2 whose meld row starts with `row`, laying down `cards`: the row after.
        public static string LayDown(int[] row, int[] cards)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                int s = AreaBase.SeatIndexOf(2);
                for (int i = 0; i < row.Length; i++)
                    area.laidMelds[s][i] = row[i];
                Dispatch(new MainAreaMessageHandler(), 65, Concat(Int(2), 1, 0, Int(0), Int(0), Int(0), Int(0), cards));
                return Join(area.laidMelds[s]);
            }
        }

        static string TableState(MainArea area)
        {
            string text = Values(area) + "/" + Groups(area) + "/" + area.lastDiscard + "/" + area.TurnId + "/" + Command(area.MiddleCommand);
            for (int s = 0; s < 4; s++)
                text += "/" + Row(area.discardRows[s]) + ":" + Row(area.takenRows[s]) + ":" + Join(area.laidMelds[s]) + ":" + Join(area.remainingCards[s]);
            return text;
        }

        // A bad message (kind 0..) at a running table, then a good 49: "<unchanged> <turn>".
        public static string BadRummyMessage(int kind)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 20 }, null, null);
                area.Regroup();
                area.lastDiscarder = 3;
                area.markerPlayer = 9;
                area.discardRows[2][0] = new PlayingCard(20);
                area.lastDiscard = 20;
                area.TurnId = 1;
                MainAreaMessageHandler handler = new MainAreaMessageHandler();
                string before = TableState(area);
                switch (kind)
                {
                case 0: Dispatch(handler, 21, Concat(Int(1), Int(2), 60, 0)); break;
                case 1: Dispatch(handler, 63, new[] { -3 }); break;
                case 2: Dispatch(handler, 21, Concat(Int(1), Int(2), 5, 4)); break;
                case 3: Dispatch(handler, 64, Concat(Int(3), 1, 0, 2)); break;
                case 4:
                {
                    int[] row = new int[12];
                    for (int i = 0; i < 12; i++)
                        row[i] = i;
                    Dispatch(handler, 51, Concat(Int(0), Int(0), Int(0), Int(0), Int(1), Int(2), Int(3), Int(4), row));
                    break;
                }
                case 5: Dispatch(handler, 65, Concat(Int(9), 1, 0, Int(0), Int(0), Int(0), Int(0), 1, 2, 3)); break;
                case 6: Dispatch(handler, 20, Concat(30, 1, 2, 3, 4, 5, 6, 7, 8, 99, Int(1), Int(1))); break;
                case 7: Dispatch(handler, 62, Concat(30, Int(1), Int(2), Int(3), 70, -1, -1, -1, -1)); break;
                }
                string after = TableState(area);
                Dispatch(handler, 49, Concat(Int(2), Int(2)));
                return (before == after ? "unchanged" : "changed " + before + " -> " + after) + " turn " + area.TurnId;
            }
        }

        // ---- Painting -------------------------------------------------------------------------

        static CardFormPainter UsePainter()
        {
            CardFormPainter painter = new CardFormPainter();
            GameController.Painter = painter;
            return painter;
        }

        // The forms of the ten hand cards 0..9 with spacing `spacing`; the cards in `moving`
        // (slots) are still gliding: "<form> ..." per card, slot order.
        public static string HandForms(int spacing, int[] moving, int cursor)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36 }, null, null);
                MainArea.HandSpacing = spacing;
                area.cursor = cursor;
                foreach (int slot in moving)
                    area.hand[slot].x -= 3;
                CardFormPainter painter = UsePainter();
                area.PaintHand(new DrawSurface());
                List<string> forms = new List<string>();
                foreach (string line in painter.Lines)
                    forms.Add(line.Substring(0, 1));
                return string.Join(" ", forms.ToArray());
            }
        }

        // The rummy table in play with a dealt hand, seat 2 speaking: what its content paint
        // draws, in order, as card forms ("C" .. "D") and "bubble" for each fill of the bubble's
        // colour, runs of the same kind joined ("C x10").
        public static string BubbleOrder()
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36 }, null, null);
                GameCharacter speaker = AreaBase.Seat(1);
                speaker.bubble = new SpeechBubble();
                speaker.bubble.Init(40, "hello", 0);
                speaker.bubble.SetPosition(speaker.x, speaker.y);
                CardFormPainter painter = UsePainter();
                DrawSurface surface = new DrawSurface();
                BubbleFills fills = new BubbleFills();
                fills.lines = painter.Lines;
                surface.Recorder = fills;
                // Texts drawn with fonts that keep them (the real ones draw through the GUI pass).
                UiFont bubbleFont = GameController.Font16, labels = GameController.Font0, timer = GameController.Font2;
                GameController.Font16 = new CardLabelFont();
                GameController.Font0 = new CardLabelFont();
                GameController.Font2 = new CardLabelFont();
                try
                {
                    area.PaintContent(surface);
                }
                finally
                {
                    GameController.Font16 = bubbleFont;
                    GameController.Font0 = labels;
                    GameController.Font2 = timer;
                }
                List<string> runs = new List<string>();
                string last = null;
                int n = 0;
                foreach (string line in painter.Lines)
                {
                    string kind = line == "bubble" ? line : line.Substring(0, 1);
                    if (kind == last)
                    {
                        n++;
                        continue;
                    }
                    if (last != null)
                        runs.Add(last + " x" + n);
                    last = kind;
                    n = 1;
                }
                if (last != null)
                    runs.Add(last + " x" + n);
                return string.Join(", ", runs.ToArray());
            }
        }

        // Adds "bubble" to the lines for each fill made in the bubble's fill colour.
        sealed class BubbleFills : ISurfaceRecorder
        {
            public List<string> lines;
            int colour = -1;
            public void SetColor(int rgb) { colour = rgb; }
            public bool FillRect(int x, int y, int width, int height)
            {
                if (colour == SpeechBubble.FillColor0)
                    lines.Add("bubble");
                return false;
            }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { return false; }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
        }

        // The colour of the group mark of each group given.
        public static int[] MarkColours(int[] groups)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                int[] colours = new int[groups.Length];
                for (int i = 0; i < groups.Length; i++)
                {
                    DrawSurface surface = new DrawSurface();
                    CardFillRecording recording = new CardFillRecording();
                    surface.Recorder = recording;
                    area.PaintGroupMark(surface, groups[i], 100, 200);
                    colours[i] = Convert.ToInt32(recording.Lines[0].Substring(7), 16);
                }
                return colours;
            }
        }

        public static int MeldRowCount(int[] row) { return MainArea.MeldRowCount(row); }

        // The x of every card drawn for the own seat's laid melds `row` (bottom position), and
        // the row step used as the last value.
        public static int[] OwnMeldXs(int[] row)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new int[0], null, null);
                for (int i = 0; i < row.Length; i++)
                    area.laidMelds[AreaBase.PlayerSeat][i] = row[i];
                CardFormPainter painter = UsePainter();
                area.PaintSeatCards(new DrawSurface());
                List<int> xs = new List<int>();
                foreach (string line in painter.Lines)
                    xs.Add(int.Parse(line.Split(' ')[2]));
                return xs.ToArray();
            }
        }

        // The labels drawn on a screen `width` wide with player `turn` current on frame 10.
        public static string Labels(int width, int turn)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                GameController.ScreenWidth = width;
                area.TurnId = turn;
                GameController.FrameCounter = 10;
                CardLabelFont font = new CardLabelFont();
                GameController.Font0 = font;
                area.PaintSeatLabels(new DrawSurface());
                return string.Join(" ", font.Texts.ToArray());
            }
        }

        // The countdown drawn after `elapsed` seconds of a `limit`-second turn (settled or not).
        public static string Countdown(int elapsed, int limit, bool settled)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                AreaBase.TimerSeconds = limit;
                area.StartTurnTimer();
                now += elapsed;
                area.MiddleCommand = null;
                area.CheckTurnTimer();
                AreaBase.IsRoundSettled = settled;
                CardLabelFont font = new CardLabelFont();
                GameController.Font2 = font;
                area.PaintCountdown(new DrawSurface());
                return string.Join(" ", font.Texts.ToArray());
            }
        }

        // ---- Shedding game ---------------------------------------------------------------------

        static ExtraArea Shedding(int me, int first, int[] cards)
        {
            ExtraArea area = ExtraArea.GetInstance();
            Seat(area, me);
            sbyte[] values = new sbyte[cards.Length];
            for (int i = 0; i < cards.Length; i++)
                values[i] = (sbyte)cards[i];
            area.Deal(first, 0, values);
            area.ArrangeHand(true);
            return area;
        }

        static string Order(ExtraArea area)
        {
            List<int> v = new List<int>();
            for (int i = 0; i < area.handCards.Count(); i++)
                v.Add(area.Hand(i).value);
            return Join(v);
        }

        // A press on hand card `card`'s centre, a held move by (dx, dy), a release there (or at
        // (rx, ry) when `dropAt` is set): "moved <0|1> selected <flags> order <values>".
        public static string SheddingGesture(int card, int dx, int dy, bool dropAt, int rx, int ry)
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 8, 12, 16, 20 });
                PlayingCard pressed = area.Hand(card);
                int x = pressed.x, y = pressed.y;
                GameController.OnPointerPressed(x, y);
                area.ProcessInput();
                GameController.PointerX = x + dx;
                GameController.PointerY = y + dy;
                area.ProcessInput();
                bool moved = pressed.x != x || pressed.y != y;
                int ux = dropAt ? rx : x + dx, uy = dropAt ? ry : y + dy;
                GameController.OnPointerReleased(ux, uy);
                area.ProcessInput();
                List<int> flags = new List<int>();
                for (int i = 0; i < area.handCards.Count(); i++)
                    flags.Add(area.Hand(i).flagB);
                return "moved " + (moved ? 1 : 0) + " selected " + Join(flags) + " order " + Order(area);
            }
        }

        // The hand's x of card `i` after arranging (for drop points).
        public static int[] SheddingPlaces()
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 8, 12, 16, 20 });
                List<int> xs = new List<int>();
                for (int i = 0; i < area.handCards.Count(); i++)
                {
                    xs.Add(area.Hand(i).x);
                    xs.Add(area.Hand(i).y);
                }
                return xs.ToArray();
            }
        }

        // Plays the cards `play` (hand values) after the table's `table` (none when empty), in
        // the first game or a later one (after a settled game): "<own bubble>|<turn>" (the
        // request goes to the peer).
        public static string SheddingPlay(int[] hand, int[] play, int[] table, bool laterGame)
        {
            using (new Saved())
            {
                ExtraArea area = ExtraArea.GetInstance();
                Seat(area, 1);
                if (laterGame)
                    area.OnSettled();
                area = Shedding(1, 1, hand);
                if (table.Length > 0)
                {
                    sbyte[] t = new sbyte[table.Length];
                    for (int i = 0; i < t.Length; i++)
                        t[i] = (sbyte)table[i];
                    area.ApplyPlay(2, t, 1);
                }
                for (int i = 0; i < area.handCards.Count(); i++)
                    if (Array.IndexOf(play, (int)area.Hand(i).value) >= 0)
                        area.SetSelected(i, true);
                AreaBase.Seat(0).bubble = null;
                area.OnCommandFour();
                return BubbleOf(AreaBase.Seat(0)) + "|" + area.TurnId;
            }
        }

        // A play of 8 by player 2 with the move time `seconds`, then a pass by 3 to 4 with the
        // clear flag: "<seconds after the play> <table cards> <last play kind> | <table cards
        // after the pass> <kind>".
        public static string SheddingTurns(int seconds, bool clear)
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 12 });
                AreaBase.TimerSeconds = seconds;
                MainAreaExtraMessageHandler handler = new MainAreaExtraMessageHandler();
                Dispatch(handler, 21, Concat(Int(2), 1, 8, Int(3)));
                string text = AreaBase.TimerSeconds + " " + area.tableCards.Count() + " " + area.lastPlayKind + " " + (AreaBase.TimerEnd - now * 1000L);
                Dispatch(handler, 49, Concat(Int(3), Int(4), clear ? 1 : 0));
                return text + " | " + area.tableCards.Count() + " " + area.lastPlayKind;
            }
        }

        // 53 for player 2 with `cards` (fewer than 13, or a value outside the deck): "<revealed>
        // <settled> <bubble of player 2>"; then a good 54 is handled.
        public static string SheddingReveal(int[] cards)
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 12 });
                MainAreaExtraMessageHandler handler = new MainAreaExtraMessageHandler();
                Dispatch(handler, 53, Concat(Int(2), cards));
                string text = area.revealedCards.Count() + " " + (AreaBase.IsRoundSettled ? "settled" : "open") + " " + BubbleOf(AreaBase.Seat(1))
                    + " hand " + area.handCards.Count();
                Dispatch(handler, 54, Concat(0, 2, (int)'h', (int)'i'));
                return text + " then " + BubbleOf(AreaBase.Seat(0));
            }
        }

        // A bad message to the shedding game (0 a play of 60, 1 a deal holding -5, 2 a reveal
        // of 70 in 50), then a good pass: "<unchanged> <turn>".
        public static string BadSheddingMessage(int kind)
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 12, 16 });
                MainAreaExtraMessageHandler handler = new MainAreaExtraMessageHandler();
                string before = Order(area) + "/" + area.tableCards.Count() + "/" + area.TurnId + "/" + area.revealedCards.Count();
                switch (kind)
                {
                case 0: Dispatch(handler, 21, Concat(Int(2), 1, 60, Int(3))); break;
                case 1: Dispatch(handler, 20, Concat(30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -5, Int(1))); break;
                case 2: Dispatch(handler, 50, Concat(Int(2), 1, 70)); break;
                }
                string after = Order(area) + "/" + area.tableCards.Count() + "/" + area.TurnId + "/" + area.revealedCards.Count();
                Dispatch(handler, 49, Concat(Int(2), Int(3), 0));
                return (before == after ? "unchanged" : "changed " + before + " -> " + after) + " turn " + area.TurnId;
            }
        }


        // ---- The handlers' reading ------------------------------------------------------------

        static string RummyField(MainArea area, string field)
        {
            string[] parts = field.Split(' ');
            int s = parts.Length > 1 ? int.Parse(parts[1]) : 0;
            switch (parts[0])
            {
            case "secs": return AreaBase.TimerSeconds.ToString();
            case "turn": return area.TurnId + " marker " + area.markerPlayer;
            case "discard": return area.lastDiscard + " by " + area.lastDiscarder;
            case "hand": return Values(area);
            case "drow": return Row(area.discardRows[s]);
            case "taken": return Row(area.takenRows[s]);
            case "melds": return Join(area.laidMelds[s]);
            case "remaining": return Join(area.remainingCards[s]);
            case "keys": return Command(area.MiddleCommand) + " " + Command(area.RightCommand);
            case "over": return (area.roundOver ? "over" : "open") + (AreaBase.IsWaitingForResult ? " waiting" : "") + (AreaBase.IsPlaying ? " playing" : "");
            case "box": return GameController.MessageBox.text;
            case "bubble": return BubbleOf(AreaBase.Seat(s));
            }
            return "?";
        }

        // Messages of the rummy table's handler to a running table (player 1 at seat 0 on turn,
        // the hand 0 4 8 30, player 3 the last discarder of 20 and the marker player): a first
        // message (command 0: none), then the message whose effect the field names.
        public static string RummyRead(int preCommand, int[] preBody, int command, int[] body, string field)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 30 }, null, null);
                area.lastDiscarder = 3;
                area.lastDiscard = 20;
                area.markerPlayer = 3;
                area.discardRows[2][0] = new PlayingCard(20);
                GameController.MessageBox.text = "";
                if (preCommand != 0)
                    Dispatch(new MainAreaMessageHandler(), preCommand, preBody);
                Dispatch(new MainAreaMessageHandler(), command, body);
                return RummyField(area, field);
            }
        }

        // The rummy table's message to the running table of RummyRead while the loading box is
        // up: "open" when the box is still the open dialog afterwards, else "closed".
        public static string RummyBox(int command, int[] body)
        {
            using (new Saved())
            {
                MainArea area = Rummy(1);
                SetHand(area, new[] { 0, 4, 8, 30 }, null, null);
                area.lastDiscarder = 3;
                area.lastDiscard = 20;
                area.markerPlayer = 3;
                area.discardRows[2][0] = new PlayingCard(20);
                GameController.ShowLoading();
                Dispatch(new MainAreaMessageHandler(), command, body);
                string shown = GameController.ActiveDialog == GameController.MessageBox ? "open" : "closed";
                GameController.HideMessageBox();
                return shown;
            }
        }

        static string SheddingField(ExtraArea area, string field)
        {
            string[] parts = field.Split(' ');
            int s = parts.Length > 1 ? int.Parse(parts[1]) : 0;
            switch (parts[0])
            {
            case "hand": return Order(area);
            case "table":
            {
                List<int> v = new List<int>();
                for (int i = 0; i < area.tableCards.Count(); i++)
                    v.Add(((PlayingCard)area.tableCards.Get(i)).value);
                return Join(v) + " kind " + area.lastPlayKind;
            }
            case "revealed":
            {
                List<int> v = new List<int>();
                for (int i = 0; i < area.revealedCards.Count(); i++)
                    v.Add(((PlayingCard)area.revealedCards.Get(i)).value);
                return Join(v);
            }
            case "turn": return area.TurnId.ToString();
            case "flags": return (AreaBase.IsRoundSettled ? "settled" : "open") + (AreaBase.IsWaitingForResult ? " waiting" : "") + (area.firstGame ? " first" : "");
            case "bubble": return BubbleOf(AreaBase.Seat(s));
            case "balance": return AreaBase.Seat(s).counters[0] + " exp " + AreaBase.Seat(s).experience;
            }
            return "?";
        }

        // A message of the shedding game's handler to a dealt game (player 1 at seat 0, player 2
        // to play, the hand 4 12 16): the field named afterwards (the dealt request goes to the
        // peer).
        public static string SheddingRead(int command, int[] body, string field)
        {
            using (new Saved())
            {
                ExtraArea area = Shedding(1, 2, new[] { 4, 12, 16 });
                AreaBase.Seat(1).SetBalance(100);
                AreaBase.Seat(1).experience = 50;
                Dispatch(new MainAreaExtraMessageHandler(), command, body);
                return SheddingField(area, field);
            }
        }

        public static void Marker() { AreaRequests.GetInstance().SendCmd6(); }
    }
}
