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
    // Records fills (with their colour) and pictures drawn, the pictures by the name the probe
    // gave them: "fill rgb x y w h" and "name sx sy w h x y anchor".
    public sealed class DuelRecorder : ISurfaceRecorder
    {
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();
        public readonly List<string> Calls = new List<string>();
        // Set: the calls are only counted (the bench), not described.
        public bool CountOnly;
        public int Counted;
        int colour;
        public void SetColor(int rgb) { colour = rgb; }
        public bool FillRect(int x, int y, int width, int height)
        {
            Counted++;
            if (CountOnly)
                return false;
            Calls.Add("fill " + colour.ToString("X6") + " " + x + " " + y + " " + width + " " + height);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            Counted++;
            string name;
            if (!CountOnly && image != null && Names.TryGetValue(image, out name))
                Calls.Add(name + " " + (int)srcX + " " + (int)srcY + " " + w + " " + h + " " + x + " " + y + " " + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }

        public int Count(string prefix)
        {
            int n = 0;
            foreach (string call in Calls)
                if (call.StartsWith(prefix, StringComparison.Ordinal))
                    n++;
            return n;
        }

        // An icon of the data cache that the recorder knows by name ("icon<id>").
        public void AddIcon(int id, int width, int height)
        {
            GameImage image = new GameImage();
            image.width = width;
            image.height = height;
            Names[image] = "icon" + id;
            GameDataCache.Icons.Put(GameDataCache.KeyText(id), ImageEntry.Of(image));
        }
    }

    // The gem duel on the host level's controller: a two-seat table with the player (id 1) at
    // seat 0 and the opponent (id 2) at seat 1 on a 480 x 320 screen at scale 1; each call sets
    // the duel up from its arguments and puts the controller's statics back afterwards.
    public static class DuelProbe
    {
        public const int Me = 1, Other = 2;

        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, full = GameController.FullHeight;
            readonly int footer = GameController.BottomBarHeight, unit = UiComponent.Unit, top = GameController.TopOffset;
            readonly int frame = GameController.FrameCounter, centerX = GameController.CenterX, centerY = GameController.CenterY;
            readonly GameCharacter player = GameSettings.Player;
            readonly UiFont numbers = GameController.Font0;

            public Saved()
            {
                // Texts are drawn by the engine's GUI only inside its GUI pass: the recording
                // surfaces here see the pictures and fills, not the texts.
                GameController.Font0 = null;
                LoginFormExit.Leave();
                if (ScreenMath.cosTable == null)
                    ScreenMath.InitTables();
                AreaBase.ResetTableForTests();
                ScrollingArea.ResetForTests();
                AreaBase.Members = new ObjectList();
                GameController.FloatingTexts.Clear();
                GameController.ScreenWidth = 480;
                GameController.ScreenHeight = 320;
                GameController.FullHeight = 320;
                GameController.BottomBarHeight = 30;
                GameController.TopOffset = 0;
                GameController.CenterX = 240;
                GameController.CenterY = 160;
                UiComponent.Unit = 1;
            }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.FullHeight = full;
                GameController.BottomBarHeight = footer;
                GameController.TopOffset = top;
                GameController.CenterX = centerX;
                GameController.CenterY = centerY;
                UiComponent.Unit = unit;
                GameController.FrameCounter = frame;
                GameSettings.Player = player;
                GameController.Font0 = numbers;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                GameController.FloatingTexts.Clear();
                AreaBase.ResetTableForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.Current = null;
                AreaBase.TableMode = 0;
                ScrollingArea.ResetForTests();
            }
        }

        // Seats the two figures at table (3, 4) and returns the duel area, not yet playing.
        static ScrollingArea Table()
        {
            GameCharacter me = new GameCharacter();
            me.id = Me;
            GameSettings.Player = me;
            AreaBase.SeatCount = 2;
            ObjectList seats = new ObjectList();
            foreach (int id in new[] { Me, Other })
            {
                GameCharacter seat = id == Me ? me : new GameCharacter();
                seat.id = id;
                seat.SetName("p" + id);
                seats.Add(seat);
            }
            ScrollingArea area = ScrollingArea.GetInstance();
            area.JoinTable(3, 4, Me, 0, seats);
            AreaBase.Current = area;
            return area;
        }

        static sbyte[][] Board(int[] kinds)
        {
            sbyte[][] board = new sbyte[8][];
            for (int r = 0; r < 8; r++)
            {
                board[r] = new sbyte[8];
                for (int c = 0; c < 8; c++)
                    board[r][c] = (sbyte)kinds[r * 8 + c];
            }
            return board;
        }

        // A duel started with the turn given and the board at rest (every gem in its cell).
        static ScrollingArea Duel(int[] kinds, int turn)
        {
            ScrollingArea area = Table();
            area.StartDuel(turn, 30, Board(kinds));
            Settle(area);
            return area;
        }

        static void Settle(ScrollingArea area)
        {
            for (int p = 0; p < 64; p++)
            {
                DuelMover gem = area.Gem(p);
                gem.y = gem.fallTarget;
                gem.falling = 0;
                gem.verticalSpeed = 0;
            }
            area.Busy = false;
            area.CheckMoves = false;
        }

        static string Kinds(ScrollingArea area)
        {
            StringBuilder text = new StringBuilder();
            for (int p = 0; p < 64; p++)
                text.Append(p == 0 ? "" : p % 8 == 0 ? "/" : ",").Append(area.Gem(p).kind);
            return text.ToString();
        }

        static string Command(SoftCommand command) { return command == null ? "none" : command.Id.ToString(); }

        // ---- Rules -------------------------------------------------------------------------

        // FormsLineAt(p) on that board with a selection (or none) and the board busy or not.
        public static bool FormsLine(int[] kinds, int p, bool selection, bool busy)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(kinds, Other);
                area.Selection = selection ? p : -1;
                area.Busy = busy;
                return area.FormsLineAt(p);
            }
        }

        // The first fitting possible-move pattern as cell * 16 + pattern; -1 none.
        public static int FirstMove(int[] kinds)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(kinds, Other);
                int first = area.FirstPossibleMove();
                if (area.HasPossibleMove() != (first >= 0))
                    throw new InvalidOperationException("HasPossibleMove disagrees with the first move");
                return first;
            }
        }

        // FindMatches on the player's turn: the matches go out as 64 (or, with passIfNoMatch and
        // none, the pass 49).
        public static void FindMatches(int[] kinds, bool passIfNoMatch)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(kinds, Me);
                area.PassIfNoMatch = passIfNoMatch;
                area.FindMatches();
            }
        }

        // ---- Board motion ------------------------------------------------------------------

        // DropBoard at that screen: { cell size, then per column j of row 3: vertical speed, y }.
        public static int[] Drop(int fullHeight, int unit)
        {
            using (new Saved())
            {
                GameController.FullHeight = fullHeight;
                GameController.ScreenHeight = fullHeight;
                UiComponent.Unit = unit;
                ScrollingArea area = Table();
                area.ApplyLayout();
                area.DropBoard(Board(new int[64]));
                List<int> values = new List<int> { area.CellSize };
                for (int j = 0; j < 8; j++)
                {
                    DuelMover gem = area.Gem(3 * 8 + j);
                    values.Add(gem.verticalSpeed);
                    values.Add(gem.y);
                }
                return values.ToArray();
            }
        }

        // ApplyMatchResult of the matched cells with (cell, kind) pairs at that usable height:
        // "kinds <board> ys <y of cells 2, 10, 18, 26> gains <kind:count ...> texts <text/delay ...>".
        public static string Match(int[] kinds, int[] matched, int[] pairs, int combo, string[] texts, int screenHeight)
        {
            using (new Saved())
            {
                GameController.ScreenHeight = screenHeight;
                ScrollingArea area = Duel(kinds, Me);
                sbyte[] cells = Array.ConvertAll(matched, v => (sbyte)v);
                SlotEntry[] slots = new SlotEntry[pairs.Length / 2];
                for (int i = 0; i < slots.Length; i++)
                {
                    slots[i] = new SlotEntry();
                    slots[i].Value = pairs[2 * i];
                    slots[i].Kind = (short)pairs[2 * i + 1];
                }
                ObjectList list = new ObjectList();
                foreach (string t in texts)
                    list.Add(t);
                area.ApplyMatchResult(cells, slots, (sbyte)combo, list);
                StringBuilder text = new StringBuilder("kinds ").Append(Kinds(area)).Append(" ys");
                foreach (int p in new[] { 2, 10, 18, 26 })
                    text.Append(' ').Append(area.Gem(p).y);
                text.Append(" gains");
                for (int i = 0; i < area.Gains.Count(); i++)
                {
                    DuelMover g = (DuelMover)area.Gains.Get(i);
                    text.Append(' ').Append(g.kind).Append(':').Append(g.count);
                }
                text.Append(" texts");
                for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
                {
                    FloatingText f = (FloatingText)GameController.FloatingTexts.Get(i);
                    text.Append(" '").Append(f.text).Append("'/").Append(f.delay);
                }
                return text.ToString();
            }
        }

        // ---- Input -------------------------------------------------------------------------

        // A press at the centre of cell `cell` on the player's turn, `since` ms after the turn
        // started, then the pointer moved by (dx, dy) while held (and released when asked):
        // "selection S cursor C [swapping] [dragging]".
        public static string Drag(int cell, int dx, int dy, int since, bool release)
        {
            using (new Saved())
            {
                int[] kinds = new int[64];
                for (int p = 0; p < 64; p++)
                    kinds[p] = 10 + p;
                ScrollingArea area = Duel(kinds, Me);
                area.ActionCommand = area.SelectCommand;
                AreaBase.TimerEnd = GameController.NowMillis() + 30000 - since;
                int c = area.CellSize;
                int x = area.OriginX + (cell % 8) * c + c / 2, y = area.OriginY + GameController.TopOffset + (cell / 8) * c + c / 2;
                GameController.OnPointerPressed(x, y);
                area.ProcessInput();
                GameController.PointerPressed = false;
                GameController.PointerX = x + dx;
                GameController.PointerY = y + dy;
                area.ProcessInput();
                if (release)
                {
                    GameController.OnPointerReleased(x + dx, y + dy);
                    area.ProcessInput();
                }
                return "selection " + area.Selection + " cursor " + area.Cursor + (area.Swapping ? " swapping" : "") + (area.Dragging ? " dragging" : "");
            }
        }

        // The player swaps `selection` with `cursor` (or the opponent's swap is replayed) and
        // the frames run until the swap's check: "kinds <board> action <id> right <id>".
        public static string Swap(int[] kinds, int selection, int cursor, bool own)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(kinds, own ? Me : Other);
                if (own)
                {
                    area.ActionCommand = area.SelectCommand;
                    area.Selection = selection;
                    area.Cursor = cursor;
                    area.StartSwap();
                }
                else
                    area.ApplySwap(Other, (sbyte)selection, (sbyte)cursor);
                for (int i = 0; i < 40; i++)
                    area.Update();
                return "kinds " + Kinds(area) + " action " + Command(area.ActionCommand) + " right " + Command(area.RightCommand);
            }
        }

        // ---- Turn flow ---------------------------------------------------------------------

        // The messages of a duel in order, each a code: "s" start (the player first), "w" the
        // server's echo of the player's swap (21), "o" the opponent's swap (21), "n" the next
        // turn to the player (49), "m" the next turn to the opponent, "b" a new board (24) for
        // the player, "r" a match result (64) of cells 0..2, "e" the end (51), "p" the pass
        // command, "t" the timer running out, "u" one update. Answers the board's cell 0, the
        // turn and the commands after each code.
        public static string Flow(int[] kinds, string codes)
        {
            using (new Saved())
            {
                ScrollingArea area = Table();
                StringBuilder text = new StringBuilder();
                foreach (char code in codes)
                {
                    switch (code)
                    {
                    case 's': area.StartDuel(Me, 30, Board(kinds)); Settle(area); break;
                    case 'w': area.ApplySwap(Me, 0, 1); break;
                    case 'o': area.ApplySwap(Other, 8, 9); break;
                    case 'n': area.NextTurn(Me); Settle(area); break;
                    case 'm': area.NextTurn(Other); break;
                    case 'b':
                    {
                        long end = AreaBase.TimerEnd;
                        int[] other = (int[])kinds.Clone();
                        other[0] = 9;
                        area.ReplaceBoard(Me, Board(other));
                        if (AreaBase.TimerEnd != end)
                            throw new InvalidOperationException("A new board restarted the timer");
                        break;
                    }
                    case 'r':
                        area.ApplyMatchResult(new sbyte[] { 0, 1, 2 }, new SlotEntry[0], 1, new ObjectList());
                        break;
                    case 'e':
                    {
                        // The result list's popup sizes its panel by font 0's line height.
                        UiFont none = GameController.Font0;
                        GameController.Font0 = new FixedLineFont();
                        area.EndDuel(new ObjectList());
                        GameController.Font0 = none;
                        break;
                    }
                    case 'p': area.OnCommand(21); break;
                    case 't':
                        AreaBase.TimerEnd = GameController.NowMillis() - 1;
                        area.Update();
                        break;
                    case 'u': area.Update(); break;
                    }
                    text.Append(code).Append(": ").Append(area.Gem(0) == null ? "-" : area.Gem(0).kind.ToString())
                        .Append(" turn ").Append(area.TurnId).Append(" action ").Append(Command(area.ActionCommand))
                        .Append(" right ").Append(Command(area.RightCommand)).Append(area.GameOver ? " over" : "").Append("; ");
                }
                return text.ToString();
            }
        }

        // ---- Effects -----------------------------------------------------------------------

        // The effects a cleared gem of that kind starts on the player's turn:
        // "sparks S falling F homing H".
        public static string GemEffect(int kind)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Me);
                area.SpawnGemEffect(12, 12, kind);
                int sparks = 0, falling = 0, homing = 0;
                for (int i = 0; i < area.Effects.Count(); i++)
                {
                    DuelMover e = (DuelMover)area.Effects.Get(i);
                    if (e.spark > 0) sparks++;
                    else if (e.falling == 1) falling++;
                    else homing++;
                }
                return "sparks " + sparks + " falling " + falling + " homing " + homing;
            }
        }

        // The shown HP after each update with that change pending (maximum given), until the
        // change is used up.
        public static int[] HpSteps(int hp, int max, int change)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Other);
                GameCharacter me = AreaBase.FindSeat(Me);
                me.gaugeA = (short)hp;
                me.gaugeAMax = (short)max;
                me.gaugeADelta = (short)change;
                List<int> shown = new List<int>();
                for (int i = 0; i < 50 && me.gaugeADelta != 0; i++)
                {
                    area.Update();
                    shown.Add(me.gaugeA);
                }
                return shown.ToArray();
            }
        }

        // Whether the player's power icon (880) is drawn on frames 0..5 with that power and blink.
        public static bool[] PowerIcon(int power, int blink)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Other);
                DuelRecorder recorder = new DuelRecorder();
                recorder.AddIcon(ScrollingArea.PowerIcon, 16, 16);
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recorder;
                GameCharacter me = AreaBase.FindSeat(Me);
                me.gaugeValue = (short)power;
                bool[] shown = new bool[6];
                for (int frame = 0; frame < 6; frame++)
                {
                    me.gaugeBlink = (sbyte)blink;
                    GameController.FrameCounter = frame;
                    recorder.Calls.Clear();
                    area.PaintStatusBars(surface);
                    shown[frame] = recorder.Count("icon880") > 0;
                }
                return shown;
            }
        }

        // The attacker (the player) standing `away` px from its walk target at the opponent,
        // critical or not: the update (from 1) on which it turns back to its seat, or -1 within
        // 60 updates; then whether the run has ended once it is back.
        public static int[] Attack(int away, bool critical)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Me);
                GameCharacter me = AreaBase.FindSeat(Me), other = AreaBase.FindSeat(Other);
                int home = me.x;
                me.speed = 0;
                me.targetX = other.x;
                me.x = other.x - away;
                me.pairMode = -1;
                area.Critical = critical;
                int turned = -1;
                for (int frame = 1; frame <= 60 && turned == -1; frame++)
                {
                    area.Update();
                    if (me.targetX == home)
                        turned = frame;
                }
                me.x = home;
                area.Update();
                return new[] { turned, area.AttackCountdown, me.pairMode };
            }
        }

        // A homing particle `distance` px to the right of its target with that speed, after one
        // effect step: { effects left, x }.
        public static int[] Particle(int distance, int speed)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Other);
                DuelMover e = new DuelMover();
                e.x = 100 + distance;
                e.y = 100;
                e.targetX = 100;
                e.targetY = 100;
                e.heading = 180;
                e.side = 1;
                e.turnRate = 10;
                e.speed = speed;
                area.Effects.Add(e);
                area.Update();
                return new[] { area.Effects.Count(), area.Effects.Count() > 0 ? ((DuelMover)area.Effects.Get(0)).x : -1 };
            }
        }

        // The duel's seat placing with the painter's bottom inset `inset` and both figures seated
        // (direction 2) before the start: { own y, other y, own direction, other direction }.
        public static int[] DuelSeats(int inset)
        {
            using (new Saved())
            {
                int savedInset = UiComponent.LayoutValueB;
                sbyte savedLine = UiComponent.FontHeight3;
                try
                {
                    UiComponent.LayoutValueB = inset;
                    UiComponent.FontHeight3 = 12;
                    ScrollingArea area = Table();
                    area.StartDuel(Me, 30, Board(new int[64]));
                    GameCharacter me = AreaBase.FindSeat(Me), other = AreaBase.FindSeat(Other);
                    me.SetDirection(2);
                    other.SetDirection(2);
                    area.PlaceSeatObjects();
                    return new[] { me.y, other.y, me.direction, other.direction };
                }
                finally
                {
                    UiComponent.LayoutValueB = savedInset;
                    UiComponent.FontHeight3 = savedLine;
                }
            }
        }

        // The attacker (the player) back at its seat at the end of an attack run, the duel's
        // winner or not: { its motion state, its action, its vertical speed below 0 (1) or not }.
        public static int[] AttackEnd(bool winner)
        {
            using (new Saved())
            {
                ScrollingArea area = Duel(new int[64], Me);
                GameCharacter me = AreaBase.FindSeat(Me);
                me.speed = 0;
                me.targetX = me.x;
                me.pairMode = -1;
                me.state = 0;
                me.verticalSpeed = 0;
                area.AttackCountdown = -2;
                area.WinnerId = winner ? Me : -1;
                area.Update();
                return new[] { me.state, me.action, me.verticalSpeed < 0 ? 1 : 0 };
            }
        }

        // The lobby between duels, the player owning the table with its name set or empty: the
        // owner marks drawn, as "x y".
        public static string LobbyMarks(bool named)
        {
            using (new Saved())
            {
                GameImage[] savedMarks = (GameImage[])AreaBase.MarkImages.Clone();
                try
                {
                    ScrollingArea area = Table();
                    DuelRecorder recorder = new DuelRecorder();
                    GameImage owner = new GameImage();
                    owner.width = owner.height = 10;
                    recorder.Names[owner] = "owner";
                    AreaBase.MarkImages[1] = owner;
                    AreaBase.OwnerId = Me;
                    if (!named)
                        AreaBase.FindSeat(Me).name = "";
                    area.PlaceSeatObjects();
                    DrawSurface surface = new DrawSurface();
                    surface.Recorder = recorder;
                    area.PaintContent(surface);
                    StringBuilder marks = new StringBuilder();
                    foreach (string call in recorder.Calls)
                        if (call.StartsWith("owner ", StringComparison.Ordinal))
                        {
                            string[] parts = call.Split(' ');
                            marks.Append(parts[5]).Append(' ').Append(parts[6]).Append(';');
                        }
                    return marks.ToString();
                }
                finally
                {
                    Array.Copy(savedMarks, AreaBase.MarkImages, savedMarks.Length);
                }
            }
        }

        // ApplyLayout at that screen: { cell size, gem frame size, bar width, origin x, origin y }.
        public static int[] Layout(int width, int fullHeight, int footer, int unit)
        {
            using (new Saved())
            {
                GameController.ScreenWidth = width;
                GameController.FullHeight = fullHeight;
                GameController.ScreenHeight = fullHeight;
                GameController.BottomBarHeight = footer;
                UiComponent.Unit = unit;
                ScrollingArea area = Table();
                area.ApplyLayout();
                return new[] { area.CellSize, area.GemFrameSize, area.BarWidth, area.OriginX, area.OriginY };
            }
        }

        // One duel frame (update and paint) with `effects` bursts alive, `frames` times, on a
        // recording surface that draws nothing: the bench's body.
        public static int Frames(int effects, int frames)
        {
            using (new Saved())
            {
                int[] kinds = new int[64];
                for (int p = 0; p < 64; p++)
                    kinds[p] = (p * 7 + p / 8) % 5;
                ScrollingArea area = Duel(kinds, Other);
                DuelRecorder recorder = new DuelRecorder();
                recorder.AddIcon(ScrollingArea.GemIcon, 24, 24 * 6);
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recorder;
                int drawn = 0;
                for (int f = 0; f < frames; f++)
                {
                    while (area.Effects.Count() < effects)
                    {
                        DuelMover e = new DuelMover();
                        e.x = 10;
                        e.y = 10;
                        e.targetX = 400;
                        e.targetY = 300;
                        e.side = 1;
                        e.turnRate = 10;
                        e.speed = 1;
                        area.Effects.Add(e);
                    }
                    area.Update();
                    recorder.Calls.Clear();
                    area.Paint(surface);
                    drawn += recorder.Calls.Count;
                }
                return drawn;
            }
        }
    }
}
