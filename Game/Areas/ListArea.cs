using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The dice betting table for up to five seats: every seat but the owner's puts chips on six
    // symbol squares while the game time runs; the server throws three dice, which roll until
    // the payouts arrive; each payout shows over its seat. One seat at a time may be granted a
    // move of its chips from one square to another. The server decides every outcome.
    public class ListArea : AreaBase
    {
        public const int Seats = 5, Squares = 6;
        public const int ChipIcon = 871, SymbolIcon = 872;
        public const string BetText = "Bet", ConfirmText = "Confirm", ChooseSourceText = "Move from", ChooseDestinationText = "Move to";
        public const string CancelText = "Cancel", DoneText = "Done", NewRoundText = "Again";
        public const string AnnounceText = "A move of chips is granted.", CurrencyText = " coins", FlightPrefix = "+";
        public const string HintImage = "Ui/BetHint";

        // The game's own face sequences of the three dice, eight faces each (faces 0..5).
        static readonly int[] FacesA = { 0, 3, 5, 1, 4, 2, 5, 3 };
        static readonly int[] FacesB = { 2, 4, 0, 5, 1, 3, 0, 4 };
        static readonly int[] FacesC = { 5, 1, 3, 0, 2, 4, 1, 2 };

        public static int SquareWidth = 48, SquareHeight = 48, ChipWidth = 23, ChipHeight = 23;
        public static SlotEntry[] SeatPoints = new SlotEntry[Seats];

        static ListArea instance;

        public ObjectList chipLabels = new ObjectList();
        public ObjectList movingChips = new ObjectList();
        public ObjectList bettorSeats = new ObjectList();
        public ObjectList dice = new ObjectList();
        public ObjectList squares = new ObjectList();
        public SoftCommand command7, command8, command9;
        public SoftCommand actionCommand;
        public bool[] seatHasBet = new bool[6];
        public sbyte[][] seatBets = NewBets();
        public sbyte[] dieResults = new sbyte[3];
        public int[] payouts;
        // The arrow over the selected square, loaded on its first draw; null while missing.
        public GameImage hintImage;
        bool hintLoaded;
        public ObjectList payoutFlights = new ObjectList();
        public int gridLeft, gridTop;
        public sbyte firstPick = -1, secondPick = -1, selectedSquare;
        public sbyte moveSource, moveDestination, movingSeat, tapCount, gameSeconds, announceFrames;
        public byte betState;
        public bool moveMode, moving, announce, diceStopped, locked;
        // The id of the seat whose move runs; -1 none.
        public int currentActor = -1;

        static sbyte[][] NewBets()
        {
            sbyte[][] bets = new sbyte[Seats][];
            for (int i = 0; i < Seats; i++)
                bets[i] = new sbyte[Squares];
            return bets;
        }

        public static ListArea GetInstance()
        {
            if (instance == null)
                instance = new ListArea();
            return instance;
        }

        internal static void ResetForTests() { instance = null; }

        ListArea()
        {
            RollingDie.FaceSequences[0] = (int[])FacesA.Clone();
            RollingDie.FaceSequences[1] = (int[])FacesB.Clone();
            RollingDie.FaceSequences[2] = (int[])FacesC.Clone();
            ResetTables();
            payouts = null;
            ApplyLayout();
            command7 = SoftCommand.CreateWithId(DoneText, 7);
            command8 = SoftCommand.CreateWithId(NewRoundText, 8);
            command9 = SoftCommand.CreateWithId(DoneText, 9);
            SetSizes();
            BuildSquares();
        }

        static int ScaleUnit() { return UiComponent.Unit == 2 ? 2 : 1; }

        static void SetSizes()
        {
            if (GameController.ScreenWidth > 200)
            {
                SquareWidth = SquareHeight = ScaleUnit() == 2 ? 96 : 48;
                ChipWidth = ChipHeight = 23;
            }
            else
            {
                SquareWidth = SquareHeight = 32;
                ChipWidth = ChipHeight = 15;
            }
        }

        public void BuildSquares()
        {
            squares.Clear();
            for (int k = 0; k < Squares; k++)
                squares.Add(new BetSquare(k, 0, 0));
            PlaceSquares();
        }

        // The grid's origin for the screen as it is now and each square at its place in it.
        void PlaceSquares()
        {
            gridLeft = GameController.ScreenWidth / 2 - SquareWidth - SquareWidth / 2 - 10;
            gridTop = GameController.ScreenHeight / 2 - SquareHeight - 12;
            for (int k = 0; k < squares.Count(); k++)
            {
                Square(k).x = gridLeft + (k % 3) * (SquareWidth + 10);
                Square(k).y = gridTop + (k / 3) * (SquareHeight + 8);
            }
        }

        BetSquare Square(int k) { return (BetSquare)squares.Get(k); }

        public void ResetTables()
        {
            for (int i = 0; i < dieResults.Length; i++)
                dieResults[i] = -1;
            for (int i = 0; i < seatHasBet.Length; i++)
                seatHasBet[i] = false;
            foreach (sbyte[] row in seatBets)
                for (int i = 0; i < row.Length; i++)
                    row[i] = 0;
        }

        public override void Show()
        {
            ApplyLayout();
            base.Show();
        }

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            int w = GameController.ScreenWidth, h = GameController.ScreenHeight, s = ScaleUnit();
            int full = GameController.FullHeight, f = GameController.BottomBarHeight;
            int left = DrawSurface.VCenter | DrawSurface.Left, right = DrawSurface.VCenter | DrawSurface.Right;
            SeatPoints = new SlotEntry[] {
                Point(20 * s, 30 * s + 50, left), Point(20 * s, h / 2 + 60, left),
                Point(w / 2, full - f - 10, DrawSurface.Bottom | DrawSurface.HCenter),
                Point(w - 14 * s, h / 2 + 60, right), Point(w - 14 * s, 30 * s + 50, right) };
            // The squares follow a change of the screen (the area is made while the login's
            // keyboard still shortens it): sizes and grid anew, each square keeping its chips.
            if (squares != null && squares.Count() > 0)
            {
                SetSizes();
                PlaceSquares();
            }
        }

        static SlotEntry Point(int x, int y, int anchor)
        {
            SlotEntry point = new SlotEntry(x, y);
            point.Kind = (short)anchor;
            return point;
        }

        public override void PlaceSeatObjects()
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                seat.verticalOffset = 0;
                int point = SeatAnchorMap.Length > i ? SeatAnchorMap[i] : 0;
                if (point < 0 || point >= SeatPoints.Length)
                    point = 0;
                SlotEntry at = SeatPoints[point];
                seat.x = seat.targetX = at.X;
                seat.y = seat.targetY = at.Y;
                seat.facing = seat.restFacing = point >= 2 ? MapWalker.faceBack : MapWalker.faceLead;
            }
        }

        // A seat's balance line follows its seat point's anchor: the side seats stand near the
        // screen's edges, so their lines run inward from the point instead of centred on it.
        static TextAlign SeatTextAlign(int seat)
        {
            int point = SeatAnchorMap.Length > seat ? SeatAnchorMap[seat] : 0;
            if (point < 0 || point >= SeatPoints.Length || SeatPoints[point] == null)
                return TextAlign.Centre;
            int anchor = SeatPoints[point].Kind;
            if ((anchor & DrawSurface.Left) != 0)
                return TextAlign.Left;
            if ((anchor & DrawSurface.Right) != 0)
                return TextAlign.Right;
            return TextAlign.Centre;
        }

        static bool IsOwner() { return IsTableOwner(); }

        static int OwnSeat() { return PlayerSeat; }

        // ---- Game flow ---------------------------------------------------------------------

        public void ResetGame()
        {
            firstPick = secondPick = -1;
            moveSource = moveDestination = movingSeat = tapCount = announceFrames = 0;
            betState = 0;
            moveMode = moving = announce = diceStopped = locked = false;
            chipLabels.Clear();
            movingChips.Clear();
            dice.Clear();
            IsPlaying = IsWaitingForResult = false;
            currentActor = -1;
            ResetTables();
            for (int k = 0; k < squares.Count(); k++)
                Square(k).count = 0;
        }

        public override void ToggleReady()
        {
            base.ToggleReady();
            if (!IsPlaying && !IsWaitingForResult)
                ResetGame();
        }

        void RebuildBettors()
        {
            bettorSeats.Clear();
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id != -1 && seat.id != OwnerId)
                    bettorSeats.Add(i.ToString());
            }
        }

        // The game starts (20) for that many seconds.
        public void StartGame(sbyte seconds)
        {
            gameSeconds = seconds;
            AssignSeatPositions();
            GameController.HideMessageBox();
            ResetGame();
            ClearObjectMarks();
            PlaceSeatObjects();
            RebuildBettors();
            if (IsOwner())
            {
                actionCommand = null;
                RightCommand = null;
            }
            else
                SetBetCommands();
            MiddleCommand = null;
            IsRoundSettled = false;
            IsPlaying = true;
            TimerSeconds = seconds;
            TimerNow = GameController.NowSeconds();
        }

        public void SetBetCommands()
        {
            actionCommand = CommandFour;
            CommandFour.Label = BetText;
            RightCommand = command9;
            command9.Label = ConfirmText;
        }

        public long Elapsed() { return GameController.NowSeconds() - TimerNow; }

        public void CheckGameTimer()
        {
            TimerEnd = Elapsed();
            if (!IsPlaying || IsRoundSettled || IsWaitingForResult || TimerEnd <= gameSeconds)
                return;
            locked = true;
            if (IsOwner())
                return;
            if (betState == 0)
            {
                betState = 1;
                SendBets();
            }
            else if (betState == 2)
            {
                betState = 3;
                FinishMove();
            }
        }

        // ---- Input -------------------------------------------------------------------------

        public override void ProcessInput()
        {
            base.ProcessInput();
            if (!seatHasBet[OwnSeat()] && !IsOwner())
                TapSquare();
        }

        void TapSquare()
        {
            if (locked || !IsPlaying || IsRoundSettled || squares.Count() == 0 || !GameController.PointerPressed)
                return;
            GameController.PointerPressed = false;
            for (int k = 0; k < squares.Count(); k++)
            {
                BetSquare square = Square(k);
                if (GameController.HitTest(square.x, square.y, SquareWidth, SquareHeight))
                {
                    selectedSquare = (sbyte)k;
                    PickSquare();
                    return;
                }
            }
        }

        public override void OnCommandFour() { PickSquare(); }

        public void PickSquare()
        {
            if (!moveMode)
            {
                if (seatHasBet[OwnSeat()])
                    return;
                if (tapCount < 6)
                    AddChip();
                tapCount++;
                return;
            }
            if (secondPick != -1)
                return;
            if (firstPick == -1)
            {
                firstPick = selectedSquare;
                if (actionCommand != null)
                    actionCommand.Label = ChooseDestinationText;
                SetPickCommands();
            }
            else
            {
                secondPick = selectedSquare;
                SendMove();
            }
        }

        void AddChip()
        {
            Square(selectedSquare).count++;
            RefreshOwnChipLabels();
        }

        void SetPickCommands()
        {
            command9.Label = CancelText;
            RightCommand = command9;
        }

        public void RefreshOwnChipLabels()
        {
            int colour = ChipColour(IndexOfSeatText(bettorSeats, OwnSeat()));
            for (int k = 0; k < squares.Count(); k++)
            {
                BetSquare square = Square(k);
                chipLabels.Add(new ChipLabel(square.x + SquareWidth / 2, square.y + SquareHeight / 2, square.count, colour));
            }
        }

        public static int ChipColour(int column)
        {
            switch (column)
            {
            case 0: return 3;
            case 1: return 0;
            case 2: return 1;
            case 3: return 2;
            default: return -1;
            }
        }

        public static int IndexOfSeatText(ObjectList seats, int seat)
        {
            string text = seat.ToString();
            for (int i = 0; i < seats.Count(); i++)
                if ((string)seats.Get(i) == text)
                    return i;
            return -1;
        }

        public override void OnCommand(int id)
        {
            if (id == 7)
                FinishMove();
            else if (id == 8)
                ResetTable();
            else if (id == 9)
                ConfirmCommand();
            base.OnCommand(id);
        }

        public void ConfirmCommand()
        {
            if (moveMode)
            {
                if (firstPick != -1)
                {
                    firstPick = -1;
                    if (actionCommand != null)
                        actionCommand.Label = ChooseSourceText;
                    RightCommand = command7;
                }
                return;
            }
            if (seatHasBet[OwnSeat()])
                return;
            betState = 1;
            SendBets();
        }

        static ObjectList Counts(int[] counts)
        {
            ObjectList entries = new ObjectList();
            foreach (int count in counts)
            {
                ItemEntry entry = new ItemEntry();
                entry.count = (sbyte)count;
                entries.Add(entry);
            }
            return entries;
        }

        public void SendBets()
        {
            ShowWaitCommand();
            locked = true;
            int[] counts = new int[Squares];
            for (int k = 0; k < squares.Count() && k < Squares; k++)
            {
                counts[k] = Square(k).count;
                Square(k).count = 0;
            }
            AreaRequests.GetInstance().SendItemCounts(Counts(counts), 0, 0);
            chipLabels.Clear();
        }

        public void SendMove()
        {
            if (moving)
                return;
            ShowWaitCommand();
            locked = true;
            AreaRequests.GetInstance().SendCmd65Variant2(RoomId, TableId, firstPick, secondPick);
            IsWaitingForResult = true;
            currentActor = -1;
        }

        public void FinishMove()
        {
            ShowWaitCommand();
            IsWaitingForResult = true;
            AreaRequests.GetInstance().SendCmd49Variant3(0, 0);
        }

        public void ResetTable()
        {
            payoutFlights.Clear();
            IsRoundSettled = IsPlaying = IsWaitingForResult = false;
            currentActor = -1;
            payouts = null;
            chipLabels.Clear();
            movingChips.Clear();
            firstPick = secondPick = -1;
        }

        // ---- The server's messages ---------------------------------------------------------

        // A seat's bets (21): the six counts are already in seatBets[seat].
        public void ApplySeatBets(sbyte seat)
        {
            movingSeat = seat;
            seatHasBet[seat] = true;
            ShowSeatChips();
        }

        void ShowSeatChips()
        {
            int colour = ChipColour(IndexOfSeatText(bettorSeats, movingSeat));
            for (int i = 0; i < squares.Count(); i++)
            {
                BetSquare square = Square(i);
                MovingChip chip = new MovingChip();
                chip.x = chip.targetX = square.x;
                chip.y = chip.targetY = square.y;
                chip.amount = seatBets[movingSeat][i];
                chip.colour = colour;
                chip.source = chip.destination = i;
                movingChips.Add(chip);
            }
        }

        // A seat's chips move from one square to another (65).
        public void MoveSeatBet(sbyte seat, sbyte from, sbyte to)
        {
            if (from == to)
                return;
            // Both squares must exist before anything changes (the runtime's index error).
            Square(from).GetType();
            Square(to).GetType();
            movingSeat = seat;
            moveSource = from;
            moveDestination = to;
            moving = true;
            betState = 3;
        }

        void UpdateChips()
        {
            if (movingChips.Count() == 0 || squares.Count() == 0)
                return;
            for (int i = 0; i < movingChips.Count();)
            {
                MovingChip chip = (MovingChip)movingChips.Get(i);
                chip.Step();
                if (chip.arrived)
                {
                    movingChips.RemoveAt(i);
                    if (moving)
                    {
                        BetSquare to = Square(moveDestination);
                        MovingChip placed = new MovingChip();
                        placed.x = placed.targetX = to.x;
                        placed.y = placed.targetY = to.y;
                        placed.amount = seatBets[movingSeat][moveDestination];
                        placed.colour = ChipColour(IndexOfSeatText(bettorSeats, movingSeat));
                        placed.source = placed.destination = moveDestination;
                        movingChips.Add(placed);
                        moving = false;
                    }
                    continue;
                }
                if (moving && chip.source == moveSource)
                {
                    BetSquare to = Square(moveDestination);
                    chip.targetX = to.x;
                    chip.targetY = to.y;
                    chip.arriving = true;
                }
                i++;
            }
        }

        // Betting is closed (62): every seat's bets have arrived.
        public void ApplyAllBets()
        {
            IsPlaying = false;
            IsWaitingForResult = true;
            RebuildBettors();
            ShowSeatChips();
            actionCommand = WaitCommand;
        }

        // The dice (37): 6 on the first result's square goes back as 21, then the dice roll.
        public void ApplyDice(sbyte[] results)
        {
            int[] counts = new int[Squares];
            counts[results[0]] = 6;
            for (int i = 0; i < dieResults.Length; i++)
                dieResults[i] = results[i];
            AreaRequests.GetInstance().SendItemCounts(Counts(counts), 0, 0);
            CreateDice();
        }

        void CreateDice()
        {
            if (dice.Count() > 0)
                return;
            int w = GameController.ScreenWidth, s = ScaleUnit();
            for (int i = 0; i < 3; i++)
                dice.Add(w <= 200 ? new RollingDie(i, w / 2 + 49 * i - 49, 0) : new RollingDie(i, w / 2 + 64 * s * i - 64 * s, 10));
        }

        // The payouts (51), one per seat.
        public void ApplyPayouts(int[] values)
        {
            payouts = values;
            diceStopped = true;
            IsRoundSettled = true;
            RightCommand = null;
            announce = false;
            announceFrames = 0;
            actionCommand = command8;
            for (int i = 0; i < Seats && i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                ShowChatBubble(seat.id, values[i].ToString());
                seat.SetBalance(seat.GetBalance() + values[i]);
            }
        }

        // A seat is granted a move of its chips (100).
        public void GrantMove(sbyte seat)
        {
            int id = Seat(seat).id;
            bool own = seat == OwnSeat();
            if (own)
            {
                seatHasBet[seat] = false;
                moveMode = true;
                RightCommand = null;
                betState = 2;
                locked = false;
            }
            currentActor = id;
            TimerSeconds = gameSeconds;
            TimerNow = GameController.NowSeconds();
            announce = true;
            if (!IsOwner() && own)
            {
                actionCommand = CommandFour;
                CommandFour.Label = ChooseSourceText;
                RightCommand = command7;
            }
        }

        // A value flies from one seat to another (60).
        public void AddPayoutFlight(sbyte from, sbyte to, int value)
        {
            if (value == 0)
                return;
            GameCharacter a = Seat(from), b = Seat(to);
            DuelMover flight = new DuelMover();
            flight.x = a.x;
            flight.y = a.y;
            flight.life = value;
            flight.side = (sbyte)ScreenMath.RandomPick(-1, 1);
            flight.heading = ScreenMath.NormalizeAngle(ScreenMath.Angle(b.x - a.x, a.y - b.y) + flight.side * 90);
            flight.x += ScreenMath.CosTable(flight.heading) * 10 / 1024;
            flight.y -= ScreenMath.SinTable(flight.heading) * 10 / 1024;
            flight.speed = 2 + ScreenMath.Random(4);
            flight.turnRate = (short)(8 + ScreenMath.Random(5));
            flight.targetX = (short)b.x;
            flight.targetY = (short)b.y;
            payoutFlights.Add(flight);
        }

        void StepFlights()
        {
            for (int i = 0; i < payoutFlights.Count();)
            {
                DuelMover f = (DuelMover)payoutFlights.Get(i);
                int b = ScreenMath.Angle(f.targetX - f.x, f.y - f.targetY);
                if (System.Math.Abs(b - f.heading) < 11)
                {
                    f.heading = b;
                    f.speed += 2;
                }
                else
                    f.heading = ScreenMath.NormalizeAngle(f.heading + f.turnRate * f.side);
                if (f.frameCounter > 3)
                    f.frameCounter = 0;
                f.frameCounter++;
                if (ScreenMath.Distance(f.x, f.y, f.targetX, f.targetY) < f.speed)
                {
                    payoutFlights.RemoveAt(i);
                    continue;
                }
                f.x += ScreenMath.CosTable(f.heading) * f.speed / 1024;
                f.y -= ScreenMath.SinTable(f.heading) * f.speed / 1024;
                i++;
            }
        }

        // ---- The frame ---------------------------------------------------------------------

        public override void Update()
        {
            MiddleCommand = null;
            base.Update();
            if (!IsPlaying && !IsWaitingForResult)
            {
                UpdateLobbyCommands();
                return;
            }
            CheckGameTimer();
            UpdateChips();
            for (int i = 0; i < dice.Count(); i++)
            {
                RollingDie die = (RollingDie)dice.Get(i);
                die.Step();
                if (diceStopped)
                {
                    die.finalFace = dieResults[i];
                    die.stopped = true;
                    die.face = die.finalFace;
                }
            }
            StepFlights();
        }

        static void Text(DrawSurface surface, string text, int x, int y, TextAlign anchor)
        {
            UiFont font = GameController.Font0;
            if (font != null && font.font != null)
                font.DrawString(surface, text, x, y, anchor);
        }

        static int LineHeight()
        {
            UiFont font = GameController.Font0;
            return font != null && font.font != null ? font.LineHeight() : 0;
        }

        GameImage Hint()
        {
            if (!hintLoaded)
            {
                hintLoaded = true;
                hintImage = GameImage.Load(GameTexts.GetAssetPrefix() + HintImage);
            }
            return hintImage;
        }

        // The seconds left show while time remains, the round is open and no die is thrown.
        public bool CountdownShown()
        {
            return gameSeconds - Elapsed() > 0 && !IsRoundSettled && dice.Count() == 0;
        }

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            for (int i = 0; i < payoutFlights.Count(); i++)
            {
                DuelMover f = (DuelMover)payoutFlights.Get(i);
                if (f.speed >= 0)
                    Text(surface, FlightPrefix + f.life, f.x, f.y, TextAlign.Centre);
            }
            base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            bool inGame = IsPlaying || IsWaitingForResult;
            int frame = GameController.FrameCounter;
            if (inGame)
            {
                if (frame % 20 > 10)
                {
                    if (firstPick != -1)
                    {
                        BetSquare a = Square(firstPick);
                        surface.SetColor(0xFFFFFF);
                        surface.DrawRect(a.x, a.y, SquareWidth, SquareHeight);
                    }
                    if (secondPick != -1)
                    {
                        BetSquare b = Square(secondPick);
                        surface.SetColor(0x10F9B4);
                        surface.DrawRect(b.x, b.y, SquareWidth, SquareHeight);
                    }
                }
                GameImage symbols = BettingIcons.Icon(SymbolIcon);
                if (symbols != null)
                    for (int k = 0; k < squares.Count(); k++)
                    {
                        BetSquare square = Square(k);
                        surface.DrawRegion(symbols, 0, k * SquareHeight, SquareWidth, SquareHeight, 0, square.x, square.y, 0);
                    }
            }
            PaintSeatObjects(surface);
            if (!inGame)
                return;
            GameImage marker = BettingIcons.Icon(ChipIcon);
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                if (seat.id != currentActor || frame % 10 > 4)
                    Text(surface, seat.GetBalance() + CurrencyText, seat.x, seat.y + 5, SeatTextAlign(i));
                int column = IndexOfSeatText(bettorSeats, i);
                if (column >= 0 && marker != null)
                    surface.DrawRegion(marker, 0, ChipColour(column) * 12, 12, 12, 0, seat.x, seat.y + 5 + LineHeight(), DrawSurface.HCenter | DrawSurface.Top);
            }
            if (CountdownShown())
                Text(surface, (gameSeconds - Elapsed()).ToString(), GameController.ScreenWidth / 2, 10, TextAlign.Centre);
            if (announce)
            {
                if (announceFrames < 100)
                    announceFrames++;
                if (announceFrames <= 50)
                    Text(surface, AnnounceText, GameController.ScreenWidth / 2, gridTop - 40, TextAlign.Centre);
            }
            for (int i = 0; i < chipLabels.Count(); i++)
            {
                ChipLabel label = (ChipLabel)chipLabels.Get(i);
                if (label.amount > 0)
                    label.Draw(surface);
            }
            for (int i = 0; i < movingChips.Count(); i++)
            {
                MovingChip chip = (MovingChip)movingChips.Get(i);
                if (chip.amount > 0)
                    chip.Draw(surface);
            }
            if (IsPlaying && dice.Count() == 0 && !IsOwner() && squares.Count() > 0 && Hint() != null)
            {
                BetSquare square = Square(selectedSquare);
                surface.DrawImage(hintImage, square.x + SquareWidth / 2, square.y + SquareHeight / 2 + 5 + frame % 4,
                                  DrawSurface.HCenter | DrawSurface.VCenter);
            }
            for (int i = 0; i < dice.Count(); i++)
                ((RollingDie)dice.Get(i)).Draw(surface);
        }
    }
}
