using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // One gem or effect of the gem duel: a gem of the 8 x 8 board, a spark, a particle
    // or a gain entry, each using the fields its role needs. The rest position of a gem is its
    // easing target (targetX, targetY); a homing particle's target is kept there too.
    public class DuelMover : EasedMover
    {
        // Gem kind (0 and up); -1 empty (matched and cleared); -2 new, kind not given yet.
        public short kind;
        public byte easing;
        public byte falling;
        public byte matched;
        // Pixels per frame, positive downward / rightward.
        public int verticalSpeed;
        public int horizontalSpeed;
        public int fallTarget;
        // Effects: spark counter (1.. while a spark), heading in degrees, turn side (-1, 1), turn
        // rate in degrees per frame, speed in pixels per frame, frame counter, advance flag.
        public int spark;
        public int heading;
        public sbyte side;
        public short turnRate;
        public int speed;
        public int frameCounter;
        public byte advance;
        // Gain entries: frames of life left, count, the mover when the entry was made.
        public int life;
        public byte count;
        public int owner;
    }

    // The two-seat gem duel: an 8 x 8 board of gems at the right of the screen, the two figures
    // beside it with their HP and mana bars. The mover swaps two neighbouring gems; the swap must
    // make a line of three or more. The server decides what matched gems do and which gems fall
    // in; this area animates the board, checks the local player's swaps before they are sent and
    // reports the lines it finds. The painting and the effects are in ScrollingArea_Paint.cs.
    public partial class ScrollingArea : AreaBase
    {
        public const int Size = 8;
        public const string SelectText = "Swap";
        public const string PassText = "Pass";
        public const string ComboText = "Combo x";
        // The particle strip (11 x 11 frames per scale unit, one under another), a picture of the
        // resource set's folder.
        public const string ParticleImage = "Ui/DuelParticles";

        static ScrollingArea instance;
        public static ScrollingArea Instance { get { return instance; } }

        // Row-major board, row 0 at the top; rows are made by the constructor, gems by DropBoard.
        public DuelMover[][] Cells = NewRows();
        public ObjectList Effects = new ObjectList();
        public ObjectList Gains = new ObjectList();
        public SoftCommand SelectCommand, PassCommand;
        // SelectCommand while the local player may swap, WaitCommand while a swap or pass is
        // under way, null otherwise; never painted.
        public SoftCommand ActionCommand;
        // Loaded on the first draw of a particle; null while the picture is missing.
        public SpriteSheet ParticleSheet;
        internal bool particlesLoaded;

        public static readonly int[][] MoveRowOffsets = {
            new[] { 0, 0 }, new[] { 0, -1 }, new[] { 0, 1 }, new[] { 0, 0 }, new[] { 0, -1 }, new[] { 0, 1 },
            new[] { 1, 3 }, new[] { 1, 2 }, new[] { 1, 2 }, new[] { 1, -2 }, new[] { 1, -1 }, new[] { 1, -1 },
            new[] { -1, -1 }, new[] { 1, 1 }, new[] { -1, 1 }, new[] { -1, 1 } };
        public static readonly int[][] MoveColumnOffsets = {
            new[] { 1, -2 }, new[] { 1, -1 }, new[] { 1, -1 }, new[] { 1, 3 }, new[] { 1, 2 }, new[] { 1, 2 },
            new[] { 0, 0 }, new[] { 0, -1 }, new[] { 0, 1 }, new[] { 0, 0 }, new[] { 0, -1 }, new[] { 0, 1 },
            new[] { -1, 1 }, new[] { -1, 1 }, new[] { -1, -1 }, new[] { 1, 1 } };
        public static readonly int[][] LineRowOffsets = {
            new[] { 0, 0 }, new[] { -1, -2 }, new[] { 0, 0 }, new[] { 1, 2 }, new[] { 0, 0 }, new[] { -1, 1 } };
        public static readonly int[][] LineColumnOffsets = {
            new[] { -1, -2 }, new[] { 0, 0 }, new[] { 1, 2 }, new[] { 0, 0 }, new[] { -1, 1 }, new[] { 0, 0 } };

        public int OriginX, OriginY, CellSize = 24;
        public byte GemFrameSize = 24;
        public int Selection, Cursor;
        public int PlayerBarX, OpponentBarX, BarWidth = 40;
        // -1 idle; the attack run's countdown otherwise (-2 while the attacker walks back).
        public sbyte AttackCountdown = -1;
        public bool Swapping, Busy, CheckMoves, PassIfNoMatch, CascadePending, Dragging;
        public int CursorBlink;
        public int WinnerId = -1;
        public bool GameOver;
        public bool Critical;
        // Where the pass command's soft key and command 3's sit during a duel, left of the board
        // (screen pixels; the key's middle and top), given to both commands as their own place.
        public int PassKeyX, PassKeyY;

        static DuelMover[][] NewRows()
        {
            DuelMover[][] rows = new DuelMover[Size][];
            for (int i = 0; i < Size; i++)
                rows[i] = new DuelMover[Size];
            return rows;
        }

        public static ScrollingArea GetInstance()
        {
            if (instance == null)
                instance = new ScrollingArea();
            return instance;
        }

        internal static void ResetForTests() { instance = null; }

        ScrollingArea()
        {
            SelectCommand = SoftCommand.CreateWithId(SelectText, 20);
            PassCommand = SoftCommand.CreateWithId(PassText, 21);
            Selection = 0;
            Cursor = 0;
        }

        static int ScaleUnit() { return UiComponent.Unit == 2 ? 2 : 1; }

        static bool IsOwn(int id) { return id == LocalId(); }

        bool OwnTurn() { return TurnId == LocalId(); }

        // The figure of a participant: the area's own objects first, then the seats.
        public GameCharacter Figure(int id)
        {
            return FindObjectById(id) ?? FindSeat(id);
        }

        public DuelMover Gem(int p) { return Cells[p / Size][p % Size]; }

        int KindAt(int r, int c)
        {
            DuelMover g = Cells[r][c];
            return g == null ? -1 : g.kind;
        }

        static bool OnBoard(int r, int c) { return r >= 0 && r < Size && c >= 0 && c < Size; }

        // ---- Layout and seats --------------------------------------------------------------

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            int s = ScaleUnit();
            CellSize = s == 2 ? 72 : GameController.FullHeight < 251 ? 16 : 24 * s;
            GemFrameSize = (byte)CellSize;
            BarWidth = 40 * s;
            OriginY = (GameController.FullHeight - 2 * (GameController.BottomBarHeight / 3) - 8 * CellSize) / 2;
            if (AttackCountdown == -1 || !IsPlaying)
                OriginX = OriginY < 0 ? GameController.ScreenWidth - 8 * CellSize - CellSize / 2
                                      : GameController.ScreenWidth - 8 * CellSize - OriginY;
        }

        public override void PlaceSeatObjects()
        {
            MapCamera.GetInstance().SetPosition(0, 0);
            int s = ScaleUnit();
            if (!IsPlaying)
            {
                for (int i = 0; i < Members.Count(); i++)
                {
                    GameCharacter seat = Members.Get(i) as GameCharacter;
                    if (seat == null)
                        continue;
                    seat.x = seat.targetX = GameController.CenterX;
                    seat.y = seat.targetY = IsOwn(seat.id) ? GameController.ScreenHeight - 5 * s : 55 * s;
                }
                ReleaseCommandThree();
                return;
            }
            int extra = s == 1 ? 30 : 0;
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                bool own = IsOwn(seat.id);
                if (!own && !InWorld(seat))
                    World.AddObject(seat);
                seat.y = seat.targetY = GameController.FullHeight - GameController.BottomBarHeight - UiComponent.LayoutValueB
                    - UiComponent.FontHeight3 / 2 - 50;
                if (own)
                {
                    PlayerBarX = CellSize / 2 + 16 * s + BarWidth + extra;
                    seat.x = seat.targetX = PlayerBarX - BarWidth / 2;
                    seat.facing = MapWalker.faceLead;
                }
                else
                {
                    OpponentBarX = OriginX - CellSize - 16 * s - BarWidth - extra;
                    seat.x = seat.targetX = OpponentBarX + BarWidth / 2;
                    seat.facing = MapWalker.faceBack;
                }
                seat.restFacing = seat.facing;
                seat.verticalOffset = 0;
                // Standing, in the frame of its motion state (SetDirection shows it at once).
                seat.SetDirection(0);
            }
            PassKeyX = OriginX - (82 * s) / 2 - CellSize / 2 - 10;
            PassKeyY = (GameController.FullHeight - GameController.BottomBarHeight) + (GameController.BottomBarHeight - 37 * s) / 2;
            // The base's constructor places the seats before this class has made its commands.
            if (PassCommand != null)
            {
                PassCommand.OptionA = PassKeyX;
                PassCommand.OptionB = PassKeyY;
            }
            if (CommandThree != null)
            {
                CommandThree.OptionA = PassKeyX;
                CommandThree.OptionB = PassKeyY;
            }
        }

        // Command 3 is shared with the card tables, which show it in its slot: the duel's place
        // for it holds only while a duel is on screen, and goes with the lobby or the table.
        static void ReleaseCommandThree()
        {
            if (CommandThree != null)
                CommandThree.OptionA = CommandThree.OptionB = -1;
        }

        public override void ResetTableState()
        {
            base.ResetTableState();
            ReleaseCommandThree();
        }

        // A relayout places the seats again: the opponent joins the world's objects once.
        static bool InWorld(GameCharacter seat)
        {
            for (int i = 0; i < World.objects.Count(); i++)
                if (World.objects.Get(i) == seat)
                    return true;
            return false;
        }

        // ---- The server's messages ---------------------------------------------------------

        // The duel starts (20): the first mover, the turn seconds and the board, row by row.
        public void StartDuel(int first, sbyte seconds, sbyte[][] board)
        {
            if (SeatCount <= Members.Count())
                AssignSeatPositions();
            GameOver = false;
            TurnId = first;
            TimerSeconds = seconds;
            MiddleCommand = null;
            ActionCommand = null;
            RightCommand = null;
            WinnerId = -1;
            TimerEnd = GameController.NowMillis() + seconds * 1000L;
            if (IsOwn(first))
                CheckMoves = true;
            ApplyLayout();
            IsPlaying = true;
            PlaceSeatObjects();
            Selection = -1;
            DropBoard(board);
            GameController.HideMessageBox();
        }

        // A swap the server accepted (21); ignored once the duel is over.
        public void ApplySwap(int id, sbyte a, sbyte b)
        {
            if (GameOver)
                return;
            GameCharacter mover = Figure(id);
            if (mover != null && mover.state == 4)
                mover.state = 0;
            if (IsOwn(id))
            {
                PassIfNoMatch = true;
                FindMatches();
                CascadePending = true;
                return;
            }
            ActionCommand = WaitCommand;
            RightCommand = null;
            // A cell outside the board is the runtime's index error, before anything moves.
            Gem(a).GetType();
            Gem(b).GetType();
            Selection = a;
            Cursor = b;
            StartSwap();
            if (id == -1)
            {
                Swapping = false;
                Selection = -1;
            }
        }

        // The turn passes to id (49); ignored once the duel is over.
        public void NextTurn(int id)
        {
            if (GameOver)
                return;
            Selection = -1;
            TimerEnd = GameController.NowMillis() + TimerSeconds * 1000L;
            TurnId = id;
            CascadePending = false;
            if (IsOwn(id))
            {
                if (!HasPossibleMove())
                    AreaRequests.GetInstance().SendCmd24();
                else
                {
                    ActionCommand = SelectCommand;
                    RightCommand = PassCommand;
                }
            }
            else
            {
                PassIfNoMatch = false;
                ActionCommand = null;
                RightCommand = null;
            }
        }

        // A new board for the turn of id (24); the turn timer keeps running.
        public void ReplaceBoard(int id, sbyte[][] board)
        {
            TurnId = id;
            if (IsOwn(id))
                CheckMoves = true;
            DropBoard(board);
        }

        // The server's outcome of the reported lines (64): the matched cells, the new gems'
        // kinds as (cell, kind) pairs, the combo count and the server's texts.
        public void ApplyMatchResult(sbyte[] matched, SlotEntry[] pairs, sbyte combo, ObjectList texts)
        {
            CheckCells(matched, pairs);
            foreach (sbyte p in matched)
            {
                DuelMover gem = Gem(p);
                gem.matched = 1;
                if (GameController.ScreenHeight > 300)
                    BookGain(gem.kind);
            }
            ClearMatched();
            foreach (SlotEntry pair in pairs)
                Gem(pair.Value).kind = pair.Kind;
            if (combo > 1)
                GameController.AddFloatingLabel(ComboText + combo, GameController.CenterX, GameController.CenterY, -1, 1, 20);
            for (int k = 0; k < texts.Count(); k++)
                GameController.AddFloatingLabel((string)texts.Get(k), GameController.CenterX, GameController.CenterY + 40, -1, 1, 30 * k);
            GameCharacter mover = Figure(TurnId);
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                seat.SetAction(4);
                if (seat.id == TurnId || seat.gaugeMark == 0)
                    continue;
                // The attack needs the mover's figure; the power blink does not.
                if (mover != null)
                {
                    if (mover.pairMode != -1)
                        mover.StartMove(seat.x, seat.y);
                    mover.pairMode = -1;
                }
                if (seat.gaugeValue > 0)
                    seat.gaugeBlink = 20;
            }
            GameController.HideMessageBox();
        }

        // Every cell of a match result on the board with a gem in it: one outside is the
        // runtime's index error (one without a gem its null reference) before anything changes.
        public void CheckCells(sbyte[] matched, SlotEntry[] pairs)
        {
            foreach (sbyte p in matched)
                Gem(p).GetType();
            foreach (SlotEntry pair in pairs)
                Gem(pair.Value).GetType();
        }

        void BookGain(int kind)
        {
            for (int i = 0; i < Gains.Count(); i++)
            {
                DuelMover entry = (DuelMover)Gains.Get(i);
                if (entry.kind == kind)
                {
                    entry.life += 20;
                    entry.count++;
                    return;
                }
            }
            DuelMover added = new DuelMover();
            added.kind = (short)kind;
            added.life = 40;
            added.count = 1;
            added.owner = TurnId;
            Gains.Add(added);
        }

        // The duel is over (51): the result lines go to the list popup, command 3 comes back.
        public void EndDuel(ObjectList lines)
        {
            ListPopup.GetInstance().SetItems(lines);
            ShowEndCommands();
            LeftCommand = null;
            GameOver = true;
        }

        public void ShowEndCommands()
        {
            RightCommand = CommandThree;
            TurnId = -1;
            ClearObjectMarks();
        }

        // Command 3 after a duel: back to the lobby, the result list opens.
        public override void OnCommandThree()
        {
            IsPlaying = false;
            PlaceSeatObjects();
            GameOver = false;
            ListPopup.GetInstance().Show();
            WinnerId = -1;
            for (int i = 0; i < Members.Count(); i++)
            {
                GameCharacter seat = Members.Get(i) as GameCharacter;
                if (seat == null)
                    continue;
                seat.ResetFlags();
                seat.SetAction(4);
            }
        }

        // ---- The board ---------------------------------------------------------------------

        // Fills the board and lets every gem fall in: the columns further right start higher and
        // arrive later.
        public void DropBoard(sbyte[][] board)
        {
            Busy = true;
            for (int i = Size - 1; i >= 0; i--)
            {
                int s = 20;
                for (int j = Size - 1; j >= 0; j--)
                {
                    DuelMover gem = new DuelMover();
                    gem.Init(j * CellSize, i * CellSize, board[i][j]);
                    gem.kind = board[i][j];
                    gem.fallTarget = i * CellSize;
                    gem.verticalSpeed = -s;
                    s--;
                    gem.falling = 1;
                    gem.y = -(j * CellSize + 24);
                    Cells[i][j] = gem;
                }
            }
        }

        public void StartSwap()
        {
            if (Selection == -1 || Busy)
                return;
            ActionCommand = WaitCommand;
            RightCommand = null;
            Swapping = true;
            Dragging = false;
            DuelMover a = Gem(Cursor), b = Gem(Selection);
            int x = a.x, y = a.y;
            short kind = a.kind;
            a.x = b.x;
            a.y = b.y;
            a.kind = b.kind;
            b.x = x;
            b.y = y;
            b.kind = kind;
            a.easing = b.easing = 1;
        }

        // Whether the gem at p lies in a line of three by one of the six line patterns.
        public bool FormsLineAt(int p)
        {
            if (Selection == -1 || Busy)
                return false;
            int r = p / Size, c = p % Size, kind = KindAt(r, c);
            for (int t = 0; t < LineRowOffsets.Length; t++)
            {
                int r1 = r + LineRowOffsets[t][0], c1 = c + LineColumnOffsets[t][0];
                int r2 = r + LineRowOffsets[t][1], c2 = c + LineColumnOffsets[t][1];
                if (OnBoard(r1, c1) && OnBoard(r2, c2) && KindAt(r1, c1) == kind && KindAt(r2, c2) == kind)
                    return true;
            }
            return false;
        }

        // Whether any swap can make a line: the first of the sixteen patterns that fits wins.
        public bool HasPossibleMove()
        {
            return FirstPossibleMove() >= 0;
        }

        // (cell * 16 + pattern) of the first fitting pattern, -1 none.
        public int FirstPossibleMove()
        {
            for (int r = 0; r < Size; r++)
                for (int c = 0; c < Size; c++)
                {
                    int kind = KindAt(r, c);
                    for (int k = 0; k < MoveRowOffsets.Length; k++)
                    {
                        int r1 = r + MoveRowOffsets[k][0], c1 = c + MoveColumnOffsets[k][0];
                        int r2 = r + MoveRowOffsets[k][1], c2 = c + MoveColumnOffsets[k][1];
                        if (OnBoard(r1, c1) && OnBoard(r2, c2) && KindAt(r1, c1) == kind && KindAt(r2, c2) == kind)
                            return (r * Size + c) * 16 + k;
                    }
                }
            return -1;
        }

        // Marks every line of three or more (rows and columns); new gems (-2) are never in one. The
        // marked cells are reported once each, row-major.
        public void FindMatches()
        {
            bool any = false;
            for (int p = 0; p < Size * Size; p++)
            {
                int r = p / Size, c = p % Size, kind = KindAt(r, c);
                if (kind == -2)
                    continue;
                int n = 0;
                while (c + n + 1 < Size && KindAt(r, c + n + 1) == kind)
                    n++;
                if (n >= 2)
                {
                    for (int k = 0; k <= n; k++)
                        Mark(r, c + k);
                    any = true;
                }
                int m = 0;
                while (r + m + 1 < Size && KindAt(r + m + 1, c) == kind)
                    m++;
                if (m >= 2)
                {
                    for (int k = 0; k <= m; k++)
                        Mark(r + k, c);
                    any = true;
                }
            }
            if (any)
            {
                bool[][] grid = new bool[Size][];
                for (int r = 0; r < Size; r++)
                {
                    grid[r] = new bool[Size];
                    for (int c = 0; c < Size; c++)
                        grid[r][c] = Cells[r][c] != null && Cells[r][c].matched != 0;
                }
                AreaRequests.GetInstance().SendCmd64Variant2(grid);
                for (int r = 0; r < Size; r++)
                    for (int c = 0; c < Size; c++)
                        if (!grid[r][c] && Cells[r][c] != null)
                            Cells[r][c].matched = 0;
            }
            else if (PassIfNoMatch)
            {
                PassIfNoMatch = false;
                PassTurn();
            }
        }

        void Mark(int r, int c)
        {
            if (Cells[r][c] != null)
                Cells[r][c].matched = 1;
        }

        // The matched gems go (each with its effect) and the columns close up from above.
        public void ClearMatched()
        {
            for (int r = 0; r < Size; r++)
                for (int c = 0; c < Size; c++)
                {
                    DuelMover gem = Cells[r][c];
                    if (gem == null || gem.matched == 0)
                        continue;
                    gem.matched = 0;
                    SpawnGemEffect(gem.x + 12, gem.y + 12, gem.kind);
                    gem.kind = -1;
                }
            RefillBoard();
        }

        public void RefillBoard()
        {
            for (int c = 0; c < Size; c++)
                for (int r = Size - 1; r >= 0; r--)
                    while (KindAt(r, c) == -1 && Cells[r][c] != null)
                        ShiftColumnDown(r * Size + c, 4, -2);
        }

        // Moves the column above p down by one cell; the top gem becomes the given kind, 24 px
        // above the one it lands behind. Returns the next speed.
        public int ShiftColumnDown(int p, int s, int kind)
        {
            Busy = true;
            int k = p;
            for (; k >= Size; k -= Size)
            {
                DuelMover gem = Gem(k), above = Gem(k - Size);
                gem.kind = above.kind;
                gem.y = above.y;
                gem.fallTarget = (k / Size) * CellSize;
                if (gem.falling == 0)
                {
                    gem.verticalSpeed = -s;
                    s++;
                    gem.falling = 1;
                }
            }
            DuelMover top = Gem(k);
            top.kind = (short)kind;
            top.fallTarget = 0;
            if (top.falling == 0)
            {
                top.verticalSpeed = -s;
                s++;
                top.falling = 1;
                top.y = 0;
            }
            top.y -= 24;
            return s;
        }

        // ---- Turn commands -----------------------------------------------------------------

        public void PassTurn()
        {
            AreaRequests.GetInstance().SendCmd49Variant2();
            TurnId = -1;
            ActionCommand = WaitCommand;
            RightCommand = null;
        }

        public void ToggleSelection()
        {
            if (Swapping)
                return;
            if (Selection == -1 && ActionCommand == SelectCommand && OwnTurn() && !Busy)
                Selection = Cursor;
            else
                Selection = -1;
        }

        public override void OnCommand(int id)
        {
            if (id == 20)
                ToggleSelection();
            else if (id == 21)
                PassTurn();
            base.OnCommand(id);
        }

        // ---- Input -------------------------------------------------------------------------

        public override void ProcessInput()
        {
            base.ProcessInput();
            int top = GameController.TopOffset, c = CellSize;
            if (GameController.PointerPressed && Selection == -1
                && GameController.HitTestIfPressed(OriginX, OriginY + top, 8 * c, 8 * c))
            {
                GameController.PointerPressed = false;
                Dragging = true;
                Cursor = ((GameController.PointerY - OriginY - top) / c) * Size + (GameController.PointerX - OriginX) / c;
            }
            if (GameController.NowMillis() <= TimerEnd - (TimerSeconds - 1) * 1000L || Swapping || Busy
                || ActionCommand != SelectCommand || !Dragging)
                return;
            if (GameController.PointerHeld)
            {
                int dx = GameController.PressX - GameController.PointerX, dy = GameController.PressY - GameController.PointerY, h = c / 2;
                int row = Cursor / Size, column = Cursor % Size, other = -1;
                bool moved = true;
                if (dx < -h)
                    other = column < Size - 1 ? Cursor + 1 : -1;
                else if (dx > h)
                    other = column > 0 ? Cursor - 1 : -1;
                else if (dy < -h)
                    other = row < Size - 1 ? Cursor + Size : -1;
                else if (dy > h)
                    other = row > 0 ? Cursor - Size : -1;
                else
                    moved = false;
                if (moved && other != -1)
                {
                    Selection = Cursor;
                    Cursor = other;
                    Dragging = false;
                    StartSwap();
                }
            }
            if (GameController.PointerReleased)
            {
                GameController.PointerReleased = false;
                Dragging = false;
            }
        }

        // ---- The frame ---------------------------------------------------------------------

        public override void Update()
        {
            base.Update();
            if (!IsPlaying && !IsWaitingForResult)
            {
                RightCommand = null;
                UpdateLobbyCommands();
                return;
            }
            if (TimerEnd != 0)
            {
                TimerNow = GameController.NowMillis();
                if (TimerNow > TimerEnd)
                {
                    TimerEnd = 0;
                    if (OwnTurn() && ActionCommand == SelectCommand)
                        PassTurn();
                }
            }
            CursorBlink = OwnTurn() ? (CursorBlink + 1) % 20 : 0;
            bool easing = StepSwap();
            if (!easing)
                StepFalling();
            StepEffects();
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                WalkFigure(seat);
                StepAttack(seat);
                StepValues(seat);
            }
            StepGains();
        }

        // One easing step of the swapped gems; the swap's check once a gem has arrived. Whether
        // a gem is still moving.
        bool StepSwap()
        {
            bool moving = false, finished = false;
            for (int p = Size * Size - 1; p >= 0; p--)
            {
                DuelMover gem = Gem(p);
                if (gem == null || gem.easing != 1)
                    continue;
                if (gem.Step() == -1)
                {
                    gem.easing = 0;
                    finished = true;
                }
                else
                    moving = true;
            }
            if (finished && Swapping)
            {
                if (FormsLineAt(Cursor) || FormsLineAt(Selection))
                {
                    if (OwnTurn())
                        AreaRequests.GetInstance().SendCmd21Variant5(Selection, Cursor);
                }
                else
                {
                    int was = Cursor;
                    Cursor = Selection;
                    Selection = was;
                    StartSwap();
                    // The commands come back only for the local player's own swap: a replayed
                    // swap of the opponent whose check fails (its match result, applied while it
                    // eased, has already refilled the board) leaves them as the turn has them,
                    // so the pass is never offered on the opponent's turn nor after the end.
                    if (OwnTurn() && !GameOver)
                    {
                        ActionCommand = SelectCommand;
                        RightCommand = PassCommand;
                    }
                    moving = true;
                }
                Swapping = false;
                Selection = -1;
            }
            return moving;
        }

        void StepFalling()
        {
            bool falling = false;
            for (int p = Size * Size - 1; p >= 0; p--)
            {
                DuelMover gem = Gem(p);
                if (gem == null || gem.falling == 0)
                    continue;
                gem.x += gem.horizontalSpeed;
                if (gem.horizontalSpeed >= 2)
                    gem.horizontalSpeed--;
                else if (gem.horizontalSpeed <= -2)
                    gem.horizontalSpeed++;
                gem.y += gem.verticalSpeed;
                gem.verticalSpeed += 2;
                if (gem.y >= gem.fallTarget)
                {
                    gem.y = gem.fallTarget;
                    gem.falling = 0;
                }
                else
                    falling = true;
            }
            if (falling || !Busy)
                return;
            if (OwnTurn())
            {
                if (CheckMoves)
                {
                    if (!HasPossibleMove())
                        AreaRequests.GetInstance().SendCmd24();
                    else
                    {
                        ActionCommand = SelectCommand;
                        RightCommand = PassCommand;
                    }
                    CheckMoves = false;
                }
                else if (CascadePending)
                    FindMatches();
            }
            Busy = false;
        }

        // The figures walk toward their walk target (targetX, targetY) at their walking speed.
        static void WalkFigure(GameCharacter f)
        {
            f.x = Toward(f.x, f.targetX, f.speed);
            f.y = Toward(f.y, f.targetY, f.speed);
        }

        static int Toward(int from, int to, int step)
        {
            if (step <= 0)
                return from;
            if (System.Math.Abs(to - from) <= step)
                return to;
            return from + (to > from ? step : -step);
        }
    }
}
