using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The texts of the rummy table.
    public static class MainAreaTexts
    {
        public const string Take = "Take";
        public const string Draw = "Draw";
        public const string LayDown = "Lay down";
        public const string TooManyCards = "Choose at most five cards.";
        public const string TooFewCards = "Choose at least two cards.";
        public const string InvalidMeld = "These cards make no meld.";
        public const string NotYourTurn = "It is not your turn.";
        public const string ChooseOne = "Choose only one card.";
        public const string ChooseCard = "Choose a card.";
        public const string BoundToMeld = "This card is bound to its meld.";
        public const string DiscardRefused = "That card cannot be discarded.";
        public const string LayDownRefused = "The melds cannot be laid down.";
        public const string GaveUp = "Gave up.";
        public const string Winner = "Wins the round!";
        public const string Loser = "Loses the round.";
        public const string InstantWin = "Wins at once!";
        public const string Giver = "Gave the winning card.";
    }

    // The rummy table for four seats: the own hand of up to ten cards grouped into runs and sets,
    // the turn's take, draw, discard and lay-down through the server, every seat's discards,
    // taken cards and laid melds. A card's group id is its flagA, the raised flag its flagB and
    // the flying flag (dealt, not yet arrived) its flagC.
    public partial class MainArea : AreaBase
    {
        public const int HandSlots = 10;
        public const int Seats = 4;
        public const int DiscardPlaces = 4;
        public const int TakenPlaces = 3;
        public const int MeldEntries = 12;
        public const int RemainingEntries = 11;

        static MainArea instance;

        public static int HandSpacing = 12;
        public static int PileSpacing = 12;
        // Filled by the painter's slot-table layout: the label points, discard rows and taken
        // rows by screen position (0 top, 1 left, 2 bottom, 3 right).
        public static SlotEntry[] LabelAnchors { get { return SlotTableE; } }
        public static SlotEntry[] DiscardAnchors { get { return SlotTableC; } }
        public static SlotEntry[] TakenAnchors { get { return SlotTableD; } }
        public static SlotEntry HandAnchor { get { return Anchor; } }
        // The clock in whole seconds the turn timer reads.
        public static Func<int> Clock = GameController.NowSeconds;

        public PlayingCard[] hand = new PlayingCard[HandSlots];
        public PlayingCard[] takenMarkers = new PlayingCard[TakenPlaces];
        public PlayingCard[][] discardRows;
        public sbyte[] discardSlot = new sbyte[Seats];
        public PlayingCard[][] takenRows;
        public int[][] laidMelds;
        public int[][] remainingCards;
        public int[] takeSelection = new int[5];
        public int meldsTaken;
        public int groupCounter;
        public int lastDiscarder;
        public int lastDiscard;
        public int markerPlayer;
        public bool roundOver;
        public bool layDownMode;
        public SoftCommand takeCommand, drawCommand, layDownCommand;
        public int handStartX;
        public bool cardDragging;
        public int grabDx, grabDy;
        public int draggedIndex = -1;
        public int[] groupColours = { 0x073AF8, 0x07E4F8, 0x07F81E };
        public int rowStep;
        public int cursor;

        public static MainArea GetInstance()
        {
            if (instance == null)
                instance = new MainArea();
            return instance;
        }

        public static void ResetForTests() { instance = null; }

        MainArea()
        {
            for (int i = 0; i < HandSlots; i++)
                hand[i] = new PlayingCard(-1);
            discardRows = NewRows(Seats, DiscardPlaces);
            takenRows = NewRows(Seats, TakenPlaces);
            laidMelds = NewValues(Seats, MeldEntries);
            remainingCards = NewValues(Seats, RemainingEntries);
            ResetTable();
            takeCommand = SoftCommand.CreateWithId(MainAreaTexts.Take, 7);
            drawCommand = SoftCommand.CreateWithId(MainAreaTexts.Draw, 8);
            layDownCommand = SoftCommand.CreateWithId(MainAreaTexts.LayDown, 9);
            LayoutTable();
            rowStep = 35 * Scale();
        }

        static PlayingCard[][] NewRows(int rows, int places)
        {
            PlayingCard[][] table = new PlayingCard[rows][];
            for (int i = 0; i < rows; i++)
                table[i] = new PlayingCard[places];
            return table;
        }

        static int[][] NewValues(int rows, int entries)
        {
            int[][] table = new int[rows][];
            for (int i = 0; i < rows; i++)
            {
                table[i] = new int[entries];
                Fill(table[i], -1);
            }
            return table;
        }

        static void Fill(int[] values, int v)
        {
            for (int i = 0; i < values.Length; i++)
                values[i] = v;
        }

        static int Scale() { return UiComponent.Unit == 2 ? 2 : 1; }

        static PlayingCard Card(int value, int group)
        {
            PlayingCard card = new PlayingCard((sbyte)value);
            card.flagA = (sbyte)group;
            return card;
        }

        public void ResetTable()
        {
            for (int k = 0; k < TakenPlaces; k++)
                takenMarkers[k] = Card(-1, 0);
            discardRows = NewRows(Seats, DiscardPlaces);
            cursor = 0;
            lastDiscard = -1;
            for (int s = 0; s < Seats; s++)
            {
                for (int k = 0; k < TakenPlaces; k++)
                    takenRows[s][k] = null;
                Fill(laidMelds[s], -1);
                Fill(remainingCards[s], -1);
                discardSlot[s] = 0;
            }
            meldsTaken = 0;
            groupCounter = 3;
            roundOver = false;
            layDownMode = false;
            markerPlayer = -1;
        }

        // The hand anchor and the painter's anchor tables for the screen size.
        void LayoutTable()
        {
            Anchor = new SlotEntry(GameController.CenterX - 27, ScreenBase.GetFooterTop() - UiComponent.LayoutValueB);
            if (GameController.Painter != null)
                GameController.Painter.LayoutAreaSlots();
        }

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            if (hand == null || hand[0] == null)
                return;
            LayoutTable();
            if (IsPlaying)
                LayoutHand(false);
        }

        public override void JoinTable(sbyte room, sbyte table, int owner, int value, ObjectList seats)
        {
            base.JoinTable(room, table, owner, value, seats);
            GameCharacter own = FindSeat(LocalId());
            if (own != null)
                own.areaFlag = false;
            ReadyCooldown = 0;
        }

        public override void OnCommandThree()
        {
            roundOver = false;
            ResetTableState();
        }

        public override void ResetTableState()
        {
            ResetTable();
            base.ResetTableState();
        }

        public void StartTurnTimer() { TimerNow = Clock(); }

        public void LayoutHand(bool snap)
        {
            if (IsWaitingForResult)
                return;
            int cw = CardWidth, w = GameController.ScreenWidth, s = Scale();
            int n = FirstFreeHandSlot();
            if (n == -1)
                n = HandSlots;
            if ((IsPlaying || IsWaitingForResult) && n != 0)
                HandSpacing = Math.Min((w - cw / 2) / n, 2 * (cw / 3));
            PileSpacing = Math.Min(HandSpacing, cw / 4);
            if (!snap)
                handStartX = Math.Max(((w - (n * HandSpacing + cw - HandSpacing)) >> 1) + cw / 2, cw / 2);
            for (int i = 0; i < HandSlots; i++)
            {
                PlayingCard card = hand[i];
                card.MoveTo(handStartX + i * HandSpacing, HandAnchor.Y - (card.flagB != 0 ? 15 * s : 0));
                if (snap)
                {
                    card.x = card.targetX;
                    card.y = card.targetY;
                }
            }
        }

        public void ClearHandSlot(int i) { hand[i] = new PlayingCard(-1); }

        public void SetTakeOrDrawCommands()
        {
            MiddleCommand = takeCommand;
            RightCommand = drawCommand;
        }

        public void SetLayDownCommand()
        {
            MiddleCommand = layDownCommand;
            RightCommand = null;
        }

        void ClearCommands()
        {
            MiddleCommand = null;
            RightCommand = null;
        }

        public override void Update()
        {
            base.Update();
            if (!IsPlaying && !IsWaitingForResult)
            {
                UpdateLobbyCommands();
                return;
            }
            if (IsPlaying && !cardDragging)
                for (int i = HandSlots - 1; i >= 0; i--)
                    if (hand[i].StepMove() == -1)
                        hand[i].flagC = 0;
            for (int s = 0; s < Seats; s++)
            {
                foreach (PlayingCard card in discardRows[s])
                    if (card != null)
                        card.StepMove();
                foreach (PlayingCard card in takenRows[s])
                    if (card != null)
                        card.StepMove();
            }
            CheckTurnTimer();
        }

        // The automatic action once the turn's whole seconds exceed the limit.
        public void CheckTurnTimer()
        {
            long elapsed = Clock() - TimerNow;
            TimerEnd = elapsed;
            if (elapsed <= TimerSeconds)
                return;
            if (MiddleCommand == takeCommand && RightCommand == drawCommand)
            {
                SendDraw();
                ClearCommands();
            }
            else if (MiddleCommand != null && MiddleCommand == CommandFour)
            {
                int best = 0;
                for (int i = 1; i < HandSlots; i++)
                    if (hand[i].flagA == 0 && hand[i].value > hand[best].value)
                        best = i;
                AreaRequests.GetInstance().SendCmd21Variant4(hand[best].value);
                ClearCommands();
            }
            else if (MiddleCommand != null && MiddleCommand == layDownCommand)
                SendLayDown();
        }

        // ---- Meld rules and hand slots --------------------------------------------------------

        public static int[] SortValues(int[] values)
        {
            int n = values.Length;
            for (int i = 0; i < n - 1; i++)
                for (int j = i + 1; j < n; j++)
                {
                    if (values[j] == -1)
                        continue;
                    if (values[i] > values[j] || values[i] == -1)
                    {
                        int swap = values[i];
                        values[i] = values[j];
                        values[j] = swap;
                    }
                }
            return values;
        }

        public static bool IsRun(int[] values)
        {
            SortValues(values);
            int pairs = 0;
            for (int i = 0; i + 1 < values.Length && values[i + 1] != -1; i++)
            {
                int a = values[i], b = values[i + 1];
                if (a == b || b / 4 - a / 4 != 1 || a % 4 != b % 4)
                    return false;
                pairs++;
            }
            return pairs >= 2;
        }

        public static bool IsSet(int[] values)
        {
            SortValues(values);
            int pairs = 0;
            for (int i = 0; i + 1 < values.Length && values[i + 1] != -1; i++)
            {
                int a = values[i], b = values[i + 1];
                if (a == b || a / 4 != b / 4)
                    return false;
                pairs++;
            }
            return pairs >= 2;
        }

        // Run or set of the values that are not -1, without touching the array: the hand is
        // regrouped after every change, so the test sorts a copy in one scratch buffer (main
        // thread only) instead of allocating.
        static readonly int[] meldScratch = new int[16];

        static bool IsMeld(int[] values)
        {
            int n = 0;
            foreach (int v in values)
                if (v != -1 && n < meldScratch.Length)
                    meldScratch[n++] = v;
            return IsScratchMeld(n);
        }

        static bool IsMeld(int a, int b, int c)
        {
            int n = 0;
            if (a != -1) meldScratch[n++] = a;
            if (b != -1) meldScratch[n++] = b;
            if (c != -1) meldScratch[n++] = c;
            return IsScratchMeld(n);
        }

        // The first n scratch values sorted, then the run test and the set test of IsRun and
        // IsSet over them.
        static bool IsScratchMeld(int n)
        {
            if (n < 3)
                return false;
            int[] v = meldScratch;
            for (int i = 1; i < n; i++)
            {
                int x = v[i], j = i - 1;
                while (j >= 0 && v[j] > x)
                {
                    v[j + 1] = v[j];
                    j--;
                }
                v[j + 1] = x;
            }
            bool run = true, set = true;
            for (int i = 0; i + 1 < n && (run || set); i++)
            {
                int a = v[i], b = v[i + 1];
                if (a == b)
                    return false;
                if (b / 4 - a / 4 != 1 || a % 4 != b % 4)
                    run = false;
                if (a / 4 != b / 4)
                    set = false;
            }
            return run || set;
        }

        public static PlayingCard[] SortHand(PlayingCard[] cards)
        {
            int n = cards.Length;
            for (int i = 0; i < n - 1; i++)
                for (int j = i + 1; j < n; j++)
                {
                    if (cards[j].value == -1)
                        continue;
                    if (cards[i].value > cards[j].value || cards[i].value == -1)
                    {
                        PlayingCard swap = cards[i];
                        cards[i] = cards[j];
                        cards[j] = swap;
                    }
                }
            return cards;
        }

        public bool IsTakenMeld(int group)
        {
            for (int k = 0; k < TakenPlaces; k++)
            {
                if (takenMarkers[k].flagA == 0)
                    return false;
                if (takenMarkers[k].flagA == group)
                    return true;
            }
            return false;
        }

        public void ClearLooseGroups()
        {
            int last = 0;
            for (int i = 0; i < HandSlots; i++)
            {
                PlayingCard card = hand[i];
                if (IsTakenMeld(card.flagA))
                    break;
                if (card.flagA != 0 && card.flagA != last)
                {
                    last = card.flagA;
                    groupCounter--;
                }
                card.flagA = 0;
            }
        }

        public void Regroup()
        {
            groupCounter = 3;
            int i = 0;
            while (i < 8)
            {
                if (IsTakenMeld(hand[i].flagA))
                    break;
                if (hand[i].flagA != 0 || hand[i + 1].flagA != 0 || hand[i + 2].flagA != 0)
                    break;
                if (IsMeld(hand[i].value, hand[i + 1].value, hand[i + 2].value))
                {
                    groupCounter++;
                    hand[i].flagA = hand[i + 1].flagA = hand[i + 2].flagA = (sbyte)groupCounter;
                    i += 3;
                }
                else
                    i++;
            }
            for (int s = 0; s < HandSlots; s++)
                if (hand[s].value != -1 && hand[s].flagA == 0)
                    AttachToNeighbourGroup(s);
            CheckAllMelded();
        }

        public void CheckAllMelded()
        {
            if (meldsTaken + (groupCounter - 3) == 3)
                MiddleCommand = layDownCommand;
        }

        // The rank points of the group's cards when the group with the value added is a meld,
        // else 0.
        int GroupScore(int group, int value)
        {
            int n = 0, points = 0;
            for (int i = 0; i < HandSlots; i++)
                if (hand[i].flagA == group && hand[i].value != -1 && n < HandSlots - 1)
                {
                    meldScratch[n++] = hand[i].value;
                    points += hand[i].value / 4 + 1;
                }
            if (value != -1)
                meldScratch[n++] = value;
            return IsScratchMeld(n) ? points : 0;
        }

        public void AttachToNeighbourGroup(int i)
        {
            PlayingCard card = hand[i];
            if (card.value == -1 || card.flagA != 0)
                return;
            int left = 0, leftGroup = 0;
            if (i >= 1 && hand[i - 1].flagA != 0)
            {
                leftGroup = hand[i - 1].flagA;
                left = GroupScore(leftGroup, card.value);
            }
            int right = 0;
            if (i <= 8 && hand[i + 1].flagA != 0 && hand[i + 1].flagA != leftGroup)
                right = GroupScore(hand[i + 1].flagA, card.value);
            if (right > left)
                card.flagA = hand[i + 1].flagA;
            else if (left > 0)
                card.flagA = (sbyte)leftGroup;
        }

        void FreeValue(int group, int value)
        {
            for (int i = 0; i < HandSlots; i++)
                if (hand[i].flagA == group && hand[i].value == value)
                    hand[i].flagA = 0;
        }

        public bool CanRemoveFromGroup(int i)
        {
            PlayingCard card = hand[i];
            int group = card.flagA;
            if (group == 0)
                return true;
            int[] rest = new int[HandSlots];
            Fill(rest, -1);
            int n = 0;
            for (int j = 0; j < HandSlots; j++)
                if (j != i && hand[j].flagA == group && hand[j].flagB == 0 && hand[j].value != -1)
                    rest[n++] = hand[j].value;
            if (!IsTakenMeld(group))
            {
                if (IsMeld(rest))
                    card.flagA = 0;
                else
                    for (int j = 0; j < HandSlots; j++)
                        if (hand[j].flagA == group)
                            hand[j].flagA = 0;
                return true;
            }
            SortValues(rest);
            int takenValue = -1;
            for (int k = 0; k < TakenPlaces; k++)
                if (takenMarkers[k].flagA == group)
                    takenValue = takenMarkers[k].value;
            int t = -1;
            for (int k = 0; k < rest.Length; k++)
                if (rest[k] != -1 && rest[k] == takenValue)
                    t = k;
            int e = 0;
            while (e + 1 < rest.Length && rest[e + 1] != -1 && rest[e] != -1
                   && (rest[e + 1] / 4 == rest[e] / 4 || rest[e + 1] / 4 == rest[e] / 4 + 1 && rest[e + 1] % 4 == rest[e] % 4))
                e++;
            if (e > 1 && e < t)
                return false;
            if (e < 2)
            {
                int[] remaining = new int[HandSlots];
                Fill(remaining, -1);
                for (int k = e + 1, m = 0; k < rest.Length; k++, m++)
                    remaining[m] = rest[k];
                if (!IsMeld(remaining))
                    return false;
                for (int k = 0; k <= e; k++)
                    FreeValue(group, rest[k]);
            }
            else
                for (int k = e + 1; k < rest.Length; k++)
                    if (rest[k] != -1)
                        FreeValue(group, rest[k]);
            card.flagA = 0;
            return true;
        }

        public bool CanLeaveGroup(int i)
        {
            if (hand[i].flagA == 0 || CanRemoveFromGroup(i))
                return true;
            GameController.ShowMessage(MainAreaTexts.BoundToMeld);
            return false;
        }

        public int FirstFreeHandSlot()
        {
            for (int i = 0; i < HandSlots; i++)
                if (hand[i].value == -1)
                    return i;
            return -1;
        }

        public int OpenSlotBeforeTakenMelds()
        {
            for (int i = 0; i < HandSlots; i++)
            {
                if (hand[i].value == -1)
                    return i;
                if (IsTakenMeld(hand[i].flagA))
                {
                    for (int s = HandSlots - 2; s >= i; s--)
                        hand[s + 1] = hand[s];
                    return i;
                }
            }
            return -1;
        }

        public void InsertHandSlot(int at)
        {
            for (int s = HandSlots - 2; s >= at; s--)
                hand[s + 1] = hand[s];
            ClearHandSlot(at);
        }

        public void RemoveHandCard(int at)
        {
            for (int s = at; s < HandSlots - 1; s++)
                hand[s] = hand[s + 1];
            ClearHandSlot(HandSlots - 1);
            LowerCard(at);
        }

        public void LowerCard(int slot)
        {
            PlayingCard card = hand[slot];
            if (card.value == -1)
                return;
            card.MoveTo(card.targetX, HandAnchor.Y);
            card.flagB = 0;
        }

        public void LowerAllCards()
        {
            if (IsWaitingForResult)
                return;
            for (int i = 0; i < HandSlots; i++)
                if (hand[i].flagB != 0)
                    LowerCard(i);
        }

        public static int FirstNullIndex(object[] array)
        {
            for (int i = 0; i < array.Length; i++)
                if (array[i] == null)
                    return i;
            return -1;
        }

        public static int CountValues(int[] values)
        {
            for (int i = 0; i < values.Length; i++)
                if (values[i] == -1)
                    return i;
            return -1;
        }
    }
}
