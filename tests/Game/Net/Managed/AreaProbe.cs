using System;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // The area handlers, the area requests, playing cards and card rules: the shared objects back
    // at their start over HandlerProbe's reset (the player 100 "Me"), the areas' objects and
    // members a case places before its messages, and what the messages changed, read back as text.
    public static class AreaProbe
    {
        public const int PlayerId = 100;

        public static void Reset()
        {
            HandlerProbe.Reset();
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            AreaMessageHandler.ResetForTests();
            ListArea.ResetForTests();
            ScrollingArea.ResetForTests();
            TileArea.ResetForTests();
            FiveInRowArea.ResetForTests();
            AreaBase.ResetTableForTests();
            MainArea.ResetForTests();
            ExtraArea.ResetForTests();
            AreaBase.CurrentMap = 0;
            AreaBase.CurrentZone = 0;
            AreaBase.TableMode = 0;
            AreaBase.TableFlagB = 0;
            AreaBase.TableFlagC = 0;
            AreaBase.TableFamilyFlag = 0;
            AreaBase.Members = new ObjectList();
            AreaBase.CardWidth = 40;
            AreaBase.CardHeight = 56;
            ExtraArea.RefreshFlag = 0;
            TableListScreen.AreaKind = 0;
            AreaTextScreen.TitleText = null;
            AreaTextScreen.Instance = null;
            AreaRecordScreen.GetInstance().choice = 0;
            AreaRecordScreen.GetInstance().records = null;
            GameSettings.Player.id = PlayerId;
            GameSettings.Player.SetName("Me");
            GameSettings.Player.AddItem(new ItemEntry());
            GameController.PointerX = 0;
            GameController.PointerY = 0;
        }

        public static void SetZone(int map, int zone)
        {
            AreaBase.CurrentMap = (sbyte)map;
            AreaBase.CurrentZone = (sbyte)zone;
        }

        // The area handler with the kind's handler behind it (61 without its wait box and request).
        public static void Enter(int kind)
        {
            AreaMessageHandler.Install();
            switch (kind)
            {
            case 1: AreaObjectMessageHandler.Attach(1); break;
            case 5: AreaObjectMessageHandler.Attach(0); break;
            case 3: MainAreaExtraMessageHandler.Attach(); break;
            case 7: MainAreaMessageHandler.Attach(); break;
            case 21: ScrollingAreaMessageHandler.Attach(); break;
            case 22: ListAreaMessageHandler.Attach(); break;
            default: throw new ArgumentException("No area kind " + kind);
            }
        }

        public static string SecondLevel()
        {
            ISubHandler handler = AreaMessageHandler.SecondLevel;
            return handler == null ? "" : handler.GetType().Name;
        }

        // Five-in-a-row after the messages: the current area, whose turn, and the stones as
        // "x,y:owner" in board order.
        public static string FiveInRow()
        {
            FiveInRowArea area = FiveInRowArea.GetInstance();
            string text = (AreaBase.Current == area ? "current" : "not current") + " turn " + area.TurnId;
            for (int x = 0; x < FiveInRowArea.Size; x++)
                for (int y = 0; y < FiveInRowArea.Size; y++)
                    if (area.board[x][y] != -1)
                        text += " " + x + "," + y + ":" + area.board[x][y];
            return text;
        }

        // The speech bubbles' font (the label font of kind 16), for areas that show a notice; one bubble
        // is laid out with it at once, so that the engine font it does not find in this program
        // is reported (once in the process) here and not in the case's messages.
        public static void GiveBubbleFont()
        {
            if (GameController.Font16 == null)
                GameController.Font16 = new Game.Screens.UiFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            new SpeechBubble().Layout(1, "");
        }

        // The Xiangqi table after the messages: whether a game runs, whose turn, the seconds per
        // move and whether the game exists.
        public static string TileGame()
        {
            return "playing " + AreaBase.IsPlaying + " turn " + TileArea.GetInstance().TurnId + " seconds " + AreaBase.TimerSeconds
                + " game " + (TileArea.Game != null);
        }

        public static string CurrentArea()
        {
            AreaBase area = AreaMessageHandler.CurrentArea;
            return area == null ? "" : area.GetType().Name;
        }

        // A character with that id and name "p<id>" among the current area's objects, its speed
        // and gauges as given.
        public static void AddObject(int id, int speed, int gaugeA, int gaugeB)
        {
            GameCharacter character = new GameCharacter();
            character.id = id;
            character.SetName("p" + id);
            character.speed = speed;
            character.gaugeA = (short)gaugeA;
            character.gaugeB = (short)gaugeB;
            character.state = 3;
            AreaMessageHandler.CurrentArea.objects.Add(character);
        }

        // The dice table joined in zone (1, 2): the player (seat 0), 11 (the owner, seat 1), 12
        // (seat 2) and two empty seats.
        public static void SeatDice()
        {
            ObjectList seats = new ObjectList();
            foreach (int id in new[] { PlayerId, 11, 12, -1, -1 })
            {
                GameCharacter seat = new GameCharacter();
                seat.id = id;
                seat.SetName("p" + id);
                seats.Add(seat);
            }
            AreaBase.SeatCount = 5;
            ListArea.GetInstance().JoinTable(1, 2, 11, 0, seats);
        }

        // The duel's gem kinds row-major, rows split by '/'; "-" for a cell without a gem.
        public static string DuelKinds()
        {
            ScrollingArea area = ScrollingArea.GetInstance();
            StringBuilder text = new StringBuilder();
            for (int p = 0; p < 64; p++)
                text.Append(p == 0 ? "" : p % 8 == 0 ? "/" : ",").Append(area.Gem(p) == null ? "-" : area.Gem(p).kind.ToString());
            return text.ToString();
        }

        // A board of kind (row + column) mod 5 dropped on the duel (the gems still falling).
        public static void DuelBoard()
        {
            sbyte[][] board = new sbyte[8][];
            for (int r = 0; r < 8; r++)
            {
                board[r] = new sbyte[8];
                for (int c = 0; c < 8; c++)
                    board[r][c] = (sbyte)((r + c) % 5);
            }
            ScrollingArea.GetInstance().DropBoard(board);
        }

        // Empty seats (id -1): the payouts show no bubble over them.
        public static void AddEmptySeats(int count)
        {
            for (int i = 0; i < count; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = -1;
                AreaBase.Members.Add(seat);
            }
        }

        public static void AddMembers(int count)
        {
            for (int i = 0; i < count; i++)
                AreaBase.Members.Add(new GameCharacter());
        }

        // "id:flag" per member, "=player" after the one that is the player's own object.
        public static string Members()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < AreaBase.Members.Count(); i++)
            {
                GameCharacter c = (GameCharacter)AreaBase.Members.Get(i);
                text.Append(i > 0 ? "," : "").Append(c.id).Append(':').Append(c.areaFlag ? 1 : 0).Append(ReferenceEquals(c, GameSettings.Player) ? "=player" : "");
            }
            return text.ToString();
        }

        // "speed S state T balance B" of an area object.
        public static string Walker(int id)
        {
            GameCharacter c = AreaMessageHandler.CurrentArea.FindObjectById(id);
            return "speed " + c.speed + " state " + c.state + " balance " + c.GetBalance();
        }

        // The deltas, mark, value and hit of the area's objects 5 and 6, and the scrolling area's
        // hit flag.
        public static string Deltas()
        {
            StringBuilder text = new StringBuilder();
            foreach (int id in new int[] { 5, 6 })
            {
                GameCharacter c = AreaMessageHandler.CurrentArea.FindObjectById(id);
                text.Append(id).Append(": ").Append(c.gaugeADelta).Append(' ').Append(c.gaugeBDelta).Append(" mark ").Append(c.gaugeMark)
                    .Append(" value ").Append(c.gaugeValue).Append(" hit ").Append(c.gaugeHit ? 1 : 0).Append("; ");
            }
            return text.Append("area hit ").Append(ScrollingArea.GetInstance().Critical ? 1 : 0).ToString();
        }

        // "text at x,y" of the controller's floating texts (speed and delay after a slash).
        public static string FloatingTexts()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText t = (FloatingText)GameController.FloatingTexts.Get(i);
                text.Append(i > 0 ? "; " : "").Append(t.text).Append(" at ").Append(t.x).Append(',').Append(t.y).Append('/').Append(t.speed).Append('/').Append(t.delay);
            }
            return text.ToString();
        }

        public static string Object(int id)
        {
            GameCharacter c = AreaMessageHandler.CurrentArea.FindObjectById(id);
            if (c == null)
                return "none";
            return "speed " + c.speed + " state " + c.state + " balance " + c.GetBalance() + " experience " + c.experience + " level " + c.level +
                   " gauges " + c.gaugeValue + " " + c.gaugeA + "/" + c.gaugeAMax + " " + c.gaugeB + "/" + c.gaugeBMax + " deltas " + c.gaugeADelta + " " + c.gaugeBDelta +
                   " mark " + c.gaugeMark + " hit " + (c.gaugeHit ? 1 : 0) + " action " + c.action;
        }

        // The player's character: the same object as GameSettings.Player, its values and items.
        public static string Player()
        {
            GameCharacter p = GameSettings.Player;
            return "'" + p.name + "' balance " + p.GetBalance() + " experience " + p.experience + " level " + p.level + " items " + (p.items == null ? 0 : p.items.Count()) +
                   " flag " + (p.areaFlag ? 1 : 0) + " icon " + p.iconId;
        }

        // "id:flag" of each member the last 8 handed the area (the area's last OnMembers list is
        // not kept by the stand-in, so the members are read back from the player and the log).
        public static string AreaState()
        {
            ListArea list = ListArea.GetInstance();
            ScrollingArea scrolling = ScrollingArea.GetInstance();
            return "mode " + AreaBase.TableMode + " kind " + TableListScreen.AreaKind + " flags " + AreaBase.TableFlagB + "/" + AreaBase.TableFlagC +
                   " refresh " + ExtraArea.RefreshFlag + " list " + list.gameSeconds + (list.locked ? " waiting" : "") + " hit " + (scrolling.Critical ? 1 : 0) +
                   " winner " + scrolling.WinnerId + " title " + (AreaTextScreen.TitleText ?? "-") +
                   " transition " + GameController.TransitionState + " screen " + (GameController.CurrentScreen == null ? "-" : GameController.CurrentScreen.GetType().Name);
        }

        public static void SetListWaiting() { ListArea.GetInstance().locked = true; }

        // The dice table after its messages: seconds, the seat bets by seat, whether each seat
        // has bet, the dice results, the chips on the squares (amount@square) and the payouts.
        public static string DiceTable()
        {
            ListArea area = ListArea.GetInstance();
            StringBuilder text = new StringBuilder("seconds ").Append(area.gameSeconds).Append(" bets");
            for (int s = 0; s < ListArea.Seats; s++)
            {
                text.Append(' ').Append(area.seatHasBet[s] ? "+" : "");
                for (int i = 0; i < ListArea.Squares; i++)
                    text.Append(i > 0 ? "," : "").Append(area.seatBets[s][i]);
            }
            text.Append(" dice ").Append(area.dieResults[0]).Append(',').Append(area.dieResults[1]).Append(',').Append(area.dieResults[2]);
            text.Append(" chips");
            for (int i = 0; i < area.movingChips.Count(); i++)
            {
                MovingChip chip = (MovingChip)area.movingChips.Get(i);
                text.Append(' ').Append(chip.amount).Append('@').Append(chip.source);
            }
            text.Append(area.moving ? " moving " + area.moveSource + ">" + area.moveDestination : "");
            text.Append(" payouts ").Append(area.payouts == null ? "none" : string.Join(",", Array.ConvertAll(area.payouts, v => v.ToString())));
            text.Append(" actor ").Append(area.currentActor).Append(" flights ").Append(area.payoutFlights.Count());
            return text.ToString();
        }

        // The duel after its messages: turn, selection and cursor, the board's kinds row by row
        // (only the first row and the kinds of cells 0, 9, 63), the game-over flag and the winner.
        public static string Duel()
        {
            ScrollingArea area = ScrollingArea.GetInstance();
            StringBuilder text = new StringBuilder("turn ").Append(area.TurnId).Append(" selection ").Append(area.Selection).Append(" cursor ").Append(area.Cursor);
            text.Append(" cells");
            foreach (int p in new[] { 0, 9, 63 })
                text.Append(' ').Append(area.Gem(p) == null ? "none" : area.Gem(p).kind.ToString());
            text.Append(area.Swapping ? " swapping" : "").Append(area.Busy ? " busy" : "").Append(area.GameOver ? " over" : "");
            text.Append(" timer ").Append(AreaBase.TimerSeconds).Append(" winner ").Append(area.WinnerId).Append(" effects ").Append(area.Effects.Count());
            return text.ToString();
        }
        public static void SetExtraWaiting() { ExtraArea.GetInstance().waiting = true; }
        public static string ExtraWaiting() { return ExtraArea.GetInstance().waiting ? "yes" : "no"; }
        public static void SetFlagB(int value) { AreaBase.TableFlagB = (sbyte)value; }
        public static void SetTableMode(int value) { AreaBase.TableMode = value; }
        public static void SetAreaKind(int value) { TableListScreen.AreaKind = (sbyte)value; }
        public static void SetOverlayOn() { OverlayScreen.IsActive = true; }
        public static void SetClientMode(int value) { GameController.ClientMode = value; }
        // The screen shown and what the area text and record screens were given: "screen <type>
        // entries <list> records <choice> <list> overlay <hall mode>".
        public static string Shown()
        {
            AreaTextScreen text = AreaTextScreen.Instance;
            AreaRecordScreen records = AreaRecordScreen.GetInstance();
            return "screen " + (GameController.CurrentScreen == null ? "-" : GameController.CurrentScreen.GetType().Name) + " entries " +
                   (text == null ? "-" : ObservedValues.Describe(text.Entries)) + " records " + records.choice + " " +
                   (records.records == null ? "-" : ObservedValues.Describe(records.records)) + " overlay " + OverlayScreen.IsActive;
        }
        // The table after 8 and 16: owner, the player's seat, the seat anchors and ready marks.
        public static string Table()
        {
            string text = "owner " + AreaBase.OwnerId + " seat " + AreaBase.PlayerSeat + " anchors";
            foreach (int anchor in AreaBase.SeatAnchorMap)
                text += " " + anchor;
            text += " ready";
            for (int i = 0; i < AreaBase.Members.Count(); i++)
                text += " " + (((GameCharacter)AreaBase.Members.Get(i)).areaFlag ? 1 : 0);
            return text + (AreaBase.Current == FiveInRowArea.GetInstance() ? " current" : " not current");
        }

        // The current area's table joined in zone (1, 2), owner 5, value 50: of the seats 5, the
        // player, 7 and two empty ones as many as the seat count holds, every occupied seat named
        // "p<id>" with 150 points of experience and its ready mark set.
        public static void SeatTable()
        {
            int[] ids = { 5, PlayerId, 7, -1, -1 };
            ObjectList seats = new ObjectList();
            for (int i = 0; i < AreaBase.SeatCount; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = ids[i];
                if (ids[i] != -1)
                {
                    seat.SetName("p" + ids[i]);
                    seat.SetExperience(150);
                    seat.areaFlag = true;
                }
                seats.Add(seat);
            }
            AreaMessageHandler.CurrentArea.JoinTable(1, 2, 5, 50, seats);
        }

        public static void SetPlaying() { AreaBase.IsPlaying = true; }

        // Every member's ready mark set.
        public static void MarkAllReady()
        {
            for (int i = 0; i < AreaBase.Members.Count(); i++)
                ((GameCharacter)AreaBase.Members.Get(i)).areaFlag = true;
        }

        // Empty seats (id -1) with their ready marks set.
        public static void AddReadySeats(int count)
        {
            for (int i = 0; i < count; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = -1;
                seat.areaFlag = true;
                AreaBase.Members.Add(seat);
            }
        }

        // One entry in each of the table's two lists.
        public static void FillTableLists()
        {
            AreaBase.ListA.Add(new object());
            AreaBase.SeatSpots.Add(new SlotEntry(1, 2));
        }

        // The seats after the messages: "id 'name' xp E ready R at x,y" per seat (and the bubble's
        // lines after a colon), then the seat anchors and the table value.
        public static string Seats()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < AreaBase.Members.Count(); i++)
            {
                GameCharacter c = (GameCharacter)AreaBase.Members.Get(i);
                text.Append(i > 0 ? ", " : "").Append(c.id).Append(" '").Append(c.name).Append("' xp ").Append(c.experience)
                    .Append(" ready ").Append(c.areaFlag ? 1 : 0).Append(" at ").Append(c.x).Append(',').Append(c.y);
                if (c.bubble != null)
                    text.Append(": ").Append(string.Join("/", c.bubble.lines)).Append(" for ").Append(c.bubble.lifetime);
            }
            text.Append("; anchors");
            foreach (int anchor in AreaBase.SeatAnchorMap)
                text.Append(' ').Append(anchor);
            return text.Append("; value ").Append(AreaBase.TableValue).Append("; lists ").Append(AreaBase.ListA.Count()).Append('/')
                .Append(AreaBase.SeatSpots.Count()).ToString();
        }

        // The message box's text and its first command's id.
        public static string RoundEnd()
        {
            MessageBox box = GameController.MessageBox;
            return "'" + box.text + "' " + (box.Commands[0] == null ? "none" : box.Commands[0].Id.ToString());
        }

        public static string BoxAction() { return HandlerProbe.BoxAction(); }

        // "id:balance" of the current area's objects.
        public static string Balances()
        {
            StringBuilder text = new StringBuilder();
            ObjectList objects = AreaMessageHandler.CurrentArea.objects;
            for (int i = 0; i < objects.Count(); i++)
            {
                GameCharacter c = (GameCharacter)objects.Get(i);
                text.Append(i > 0 ? "," : "").Append(c.id).Append(':').Append(c.GetBalance());
            }
            return text.ToString();
        }

        // ---- Requests ----

        sealed class Recorder : INetTransport
        {
            public readonly StringBuilder sent = new StringBuilder();
            public bool IsConnected() { return false; }
            public void SetListener(NetListener l) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message)
            {
                sent.Append(sent.Length > 0 ? " | " : "").Append(message.Command).Append(':').Append(Hex(message.GetBodyBytes()));
            }
            public void Disconnect() { }
        }

        static string Hex(sbyte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte b in bytes)
                text.Append(' ').Append(((byte)b).ToString("X2"));
            return text.ToString();
        }

        // One area request by its name on the shared builder (the shared transport). Arguments from
        // args; where a request takes more than numbers:
        //   SetZone: the area bytes args[0], args[1], sends nothing;
        //   SendCmd65: kinds args[0..9], then the values of the filled slots in order;
        //   SendCmd67, SendCmd64: the values (SendCmd64's last is the last argument);
        //   SendCmd68: first args[0], then the values;
        //   SendCmd64Variant2: the marked cells as (row, column) pairs; afterwards any mark left
        //     is an InvalidOperationException;
        //   SendItemCounts: the entries' counts; afterwards a count that is not 0 is an
        //     InvalidOperationException; SendItemCountsNull passes no list;
        //   SendCmd21: a, b, then the items.
        public static void Call(string call, int[] a, string text)
        {
            Run(AreaRequests.GetInstance(), call, a, text);
        }

        // The same on a builder over a recorder: "<command>: <body>" per frame sent, " | " between.
        public static string Record(string call, int[] a, string text)
        {
            Recorder recorder = new Recorder();
            Run(new AreaRequests(recorder), call, a, text);
            return recorder.sent.ToString();
        }

        static int[] From(int[] a, int start, int end)
        {
            int[] values = new int[Math.Max(0, end - start)];
            Array.Copy(a, start, values, 0, values.Length);
            return values;
        }

        static void Run(AreaRequests r, string call, int[] a, string text)
        {
            switch (call)
            {
            case "SetZone": SetZone(a[0], a[1]); break;
            case "SendCmd6": r.SendCmd6(); break;
            case "SendCmd7": r.SendCmd7(a[0]); break;
            case "SendCmd56": r.SendCmd56(a[0]); break;
            case "SendCmd8": r.SendCmd8(a[0], a[1], text); break;
            case "SendCmd28": r.SendCmd28(); break;
            case "SendCmdM18": r.SendCmdM18(); break;
            case "SendCmd21":
            {
                sbyte[] items = new sbyte[a.Length - 2];
                for (int i = 0; i < items.Length; i++)
                    items[i] = (sbyte)a[i + 2];
                r.SendCmd21(a[0], a[1], items);
                break;
            }
            case "SendCmd21Null": r.SendCmd21(a[0], a[1], null); break;
            case "SendCmd49": r.SendCmd49(); break;
            case "SendCmd53": r.SendCmd53(); break;
            case "SendCmd21Variant3": r.SendCmd21Variant3(a[0], a[1]); break;
            case "SendCmd22": r.SendCmd22(a[0], a[1], a[2], a[3], a[4], a[5]); break;
            case "SendCmd21Variant4": r.SendCmd21Variant4(a[0]); break;
            case "SendCmd63": r.SendCmd63(); break;
            case "SendCmd64": r.SendCmd64(From(a, 0, a.Length - 1), a[a.Length - 1]); break;
            case "SendCmd65":
            {
                AreaRequests.Slot[] slots = new AreaRequests.Slot[AreaRequests.SlotCount];
                int next = AreaRequests.SlotCount;
                for (int i = 0; i < slots.Length; i++)
                {
                    slots[i] = new AreaRequests.Slot();
                    slots[i].kind = (sbyte)a[i];
                    if (slots[i].kind != 0)
                        slots[i].value = (sbyte)a[next++];
                }
                r.SendCmd65(slots);
                break;
            }
            case "SendCmd67": r.SendCmd67(a); break;
            case "SendCmd68": r.SendCmd68(From(a, 1, a.Length), a[0]); break;
            case "SendCmd9": r.SendCmd9(text); break;
            case "SendCmd15": r.SendCmd15(); break;
            case "SendCmd16": r.SendCmd16(a[0] != 0); break;
            case "SendCmd11": r.SendCmd11(a[0], a[1], a[2]); break;
            case "SendCmd64Variant2":
            {
                bool[][] grid = new bool[AreaRequests.GridSize][];
                for (int i = 0; i < grid.Length; i++)
                    grid[i] = new bool[AreaRequests.GridSize];
                for (int i = 0; i + 1 < a.Length; i += 2)
                    grid[a[i]][a[i + 1]] = true;
                r.SendCmd64Variant2(grid);
                foreach (bool[] row in grid)
                    foreach (bool marked in row)
                        if (marked)
                            throw new InvalidOperationException("a cell is still marked");
                break;
            }
            case "SendCmd21Variant5": r.SendCmd21Variant5(a[0], a[1]); break;
            case "SendCmd49Variant2": r.SendCmd49Variant2(); break;
            case "SendCmd24": r.SendCmd24(); break;
            case "SendItemCounts":
            {
                ObjectList entries = new ObjectList();
                foreach (int count in a)
                {
                    ItemEntry entry = new ItemEntry();
                    entry.count = (sbyte)count;
                    entries.Add(entry);
                }
                r.SendItemCounts(entries, 1, 2);
                for (int i = 0; i < entries.Count(); i++)
                    if (((ItemEntry)entries.Get(i)).count != 0)
                        throw new InvalidOperationException("count " + i + " was not reset");
                break;
            }
            case "SendItemCountsNull": r.SendItemCounts(null, 1, 2); break;
            case "SendCmd65Variant2": r.SendCmd65Variant2(a[0], a[1], a[2], a[3]); break;
            case "SendCmd49Variant3": r.SendCmd49Variant3(1, 2); break;
            default: throw new ArgumentException("AreaProbe: no request called " + call);
            }
        }

        // ---- Cards ----

        // A card at (x, y) with value v, moved towards (tx, ty): "x,y rx/ry" after each step with
        // its result, " ; " between, for steps steps.
        public static string Glide(int value, int x, int y, int tx, int ty, int steps)
        {
            PlayingCard card = new PlayingCard((sbyte)value);
            card.x = x;
            card.y = y;
            card.MoveTo(tx, ty);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < steps; i++)
            {
                int result = card.StepMove();
                text.Append(i > 0 ? " ; " : "").Append(result).Append(" at ").Append(card.x).Append(',').Append(card.y)
                    .Append(" rem ").Append(card.xRemainder).Append('/').Append(card.yRemainder);
            }
            return text.ToString();
        }

        // A card at (x, y) whose x remainder starts at startRemainder, gliding one step towards
        // (tx, y): "moved <dx> rem <remainder>".
        public static string StepWithRemainder(int x, int tx, int startRemainder)
        {
            PlayingCard card = new PlayingCard(0);
            card.x = x;
            card.MoveTo(tx, 0);
            card.xRemainder = startRemainder;
            card.StepMove();
            return "moved " + (card.x - x) + " rem " + card.xRemainder;
        }

        public static string Card(int value, bool alternative)
        {
            PlayingCard card = new PlayingCard();
            card.SetValueAndTable((sbyte)value, alternative);
            PlayingCard copy = new PlayingCard();
            copy.x = 9;
            copy.CopyFrom(card);
            return "rank " + copy.rank + " suit " + copy.suit + " high " + (copy.highSuit ? 1 : 0) + " row " + copy.frameTable[copy.rank] + " x " + copy.x;
        }

        public static bool Hit(int x, int y, int width, int height, int px, int py)
        {
            AreaBase.CardWidth = width;
            AreaBase.CardHeight = height;
            GameController.PointerX = px;
            GameController.PointerY = py;
            PlayingCard card = new PlayingCard(0);
            card.x = x;
            card.y = y;
            return card.HitTest();
        }

        static sbyte[] Cards(int[] values)
        {
            sbyte[] cards = new sbyte[values.Length];
            for (int i = 0; i < values.Length; i++)
                cards[i] = (sbyte)values[i];
            return cards;
        }

        // The kind of the cards after sorting them; "sorted a,b,c kind k".
        public static string Classify(int[] values)
        {
            sbyte[] cards = Cards(values);
            CardRules.SortCards(cards);
            StringBuilder text = new StringBuilder("sorted");
            foreach (sbyte card in cards)
                text.Append(' ').Append(card);
            return text.Append(" kind ").Append(CardRules.ClassifyCombination(cards)).ToString();
        }

        // Whether the played cards (sorted and classified) beat the table's.
        public static bool Beats(int[] played, int[] table)
        {
            sbyte[] p = Cards(played);
            sbyte[] t = Cards(table);
            CardRules.SortCards(p);
            CardRules.SortCards(t);
            return CardRules.CompareCombinations(p, CardRules.ClassifyCombination(p), t, t.Length == 0 ? CardRules.None : CardRules.ClassifyCombination(t));
        }
    }
}

namespace GameTests
{
    // A second-level handler behind the area handler that logs what reached it: its command and
    // the bytes left unread.
    public sealed class AreaRecorderHandler : ISubHandler
    {
        public static void Install() { AreaMessageHandler.SecondLevel = new AreaRecorderHandler(); }

        public void Handle(NetMessage message)
        {
            ObservedValues.Call("second level " + message.Command + ", " + message.GetReader().Available() + " bytes unread");
        }
    }
}
