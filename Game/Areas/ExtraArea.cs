using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // The texts of the shedding game.
    public static class ExtraAreaTexts
    {
        public const string Pass = "Pass";
        public const string PassQuestion = "Pass this turn?";
        public const string Yes = "Yes";
        public const string Starts = " starts.";
        public const string Passes = "Pass.";
        public const string NamedPasses = " passes.";
        public const string MustLeadLowest = "The first play must hold the lowest card.";
        public const string DoesNotBeat = "That does not beat the table.";
        public const string Rank = "Rank ";
    }

    // The four-seat shedding game: 13 cards each, plays that must beat the last one on the table,
    // passes, and the server's ranks. A card's selected flag is its flagB, the entering flag (still
    // flying into the hand, drawn face down) its flagC. Card values from the server outside 0..51
    // refuse the message before anything changes.
    public class ExtraArea : AreaBase
    {
        public const int DealtCards = 13;

        static ExtraArea instance;

        public static new int CardWidth = 72;
        public static new int CardHeight = 97;
        // The tick counter in milliseconds the move deadline reads.
        public static Func<long> Clock = GameController.NowMillis;

        // The class-wide refresh flag of area commands 8, 12 and 14, and the waiting flag of 50.
        public static sbyte RefreshFlag;
        public bool waiting;

        public int cursor = -1;
        public int cardSpacing;
        public ObjectList tableCards = new ObjectList();
        public sbyte[] lastPlay = new sbyte[0];
        public ObjectList revealedCards = new ObjectList();
        public sbyte[] selection = new sbyte[0];
        public ObjectList handCards = new ObjectList();
        public SoftCommand passCommand;
        public sbyte lastPlayKind = CardRules.None;
        public sbyte selectionKind = CardRules.None;
        public bool tableMoving;
        public int handLeft;
        public int handTop;
        public int dragDx, dragDy;
        public int draggedCard = -1;
        public bool mustLeadLowest;
        public bool firstGame = true;
        public bool cardDragging;

        public static ExtraArea GetInstance()
        {
            if (instance == null)
                instance = new ExtraArea();
            return instance;
        }

        public static void ResetForTests() { instance = null; }

        ExtraArea()
        {
            firstGame = true;
            passCommand = SoftCommand.CreateWithId(ExtraAreaTexts.Pass, 7);
            handTop = ScreenBase.GetFooterTop();
            SetCardSize();
        }

        static int Scale() { return UiComponent.Unit == 2 ? 2 : 1; }
        static int W { get { return GameController.ScreenWidth; } }
        static int H { get { return GameController.ScreenHeight; } }
        static int F { get { return GameController.BottomBarHeight; } }

        static void SetCardSize()
        {
            if (Scale() == 2)
            {
                CardWidth = 144;
                CardHeight = 194;
            }
            else if (W >= 200)
            {
                CardWidth = 72;
                CardHeight = 97;
            }
            else
            {
                CardWidth = 26;
                CardHeight = 32;
            }
        }

        public PlayingCard Hand(int i) { return (PlayingCard)handCards.Get(i); }
        PlayingCard TableCard(int i) { return (PlayingCard)tableCards.Get(i); }

        public override void OnCommandThree() { ResetTableState(); }

        public override void ResetTableState()
        {
            tableCards = new ObjectList();
            lastPlayKind = CardRules.None;
            lastPlay = new sbyte[0];
            cursor = -1;
            selection = new sbyte[0];
            selectionKind = CardRules.None;
            TurnId = -1;
            revealedCards = new ObjectList();
            base.ResetTableState();
        }

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            handTop = ScreenBase.GetFooterTop();
            SetCardSize();
            if (handCards != null && IsPlaying)
                ArrangeHand(false);
            tableCards = new ObjectList();
        }

        static void CheckCards(sbyte[] cards)
        {
            foreach (sbyte v in cards)
                if (v < 0 || v > 51)
                    throw new ArgumentOutOfRangeException("card", v, "card value outside 0..51");
        }

        // ---- Server messages ----------------------------------------------------------------

        public void OnCmd20(int first, sbyte seconds, ObjectList cards)
        {
            sbyte[] values = new sbyte[cards.Count()];
            for (int i = 0; i < values.Length; i++)
                values[i] = ((PlayingCard)cards.Get(i)).value;
            CheckCards(values);
            Deal(first, seconds, values);
        }

        public void Deal(int first, int seconds, sbyte[] cards)
        {
            AssignSeatPositions();
            IsPlaying = true;
            mustLeadLowest = false;
            int me = LocalId();
            if (firstGame && first == me && Array.IndexOf(cards, (sbyte)0) >= 0)
                mustLeadLowest = true;
            revealedCards = new ObjectList();
            tableCards = new ObjectList();
            lastPlay = new sbyte[0];
            lastPlayKind = CardRules.None;
            IsRoundSettled = false;
            handCards = new ObjectList();
            foreach (sbyte v in cards)
                handCards.Add(new PlayingCard(v));
            SortHand();
            for (int i = 0; i < handCards.Count(); i++)
            {
                PlayingCard card = Hand(i);
                card.x = W / 2;
                card.y = (H + F) / 2;
                card.flagC = 1;
            }
            TimerSeconds = seconds;
            TimerEnd = Clock() + seconds * 1000L;
            if (first == me)
                RightCommand = passCommand;
            GameCharacter starter = FindSeat(first);
            ShowSpeech((starter != null ? starter.name : "") + ExtraAreaTexts.Starts, 20, first);
            cursor = 2;
            TurnId = first;
            selection = new sbyte[0];
            selectionKind = CardRules.None;
            PlaceSeatObjects();
            ArrangeHand(false);
        }

        public void SortHand()
        {
            int n = handCards.Count();
            PlayingCard[] cards = new PlayingCard[n];
            for (int i = 0; i < n; i++)
                cards[i] = Hand(i);
            for (int i = 0; i < n - 1; i++)
                for (int j = i + 1; j < n; j++)
                    if (cards[j].value < cards[i].value)
                    {
                        PlayingCard swap = cards[i];
                        cards[i] = cards[j];
                        cards[j] = swap;
                    }
            handCards = new ObjectList();
            foreach (PlayingCard card in cards)
                handCards.Add(card);
        }

        public void ArrangeHand(bool snap)
        {
            int n = handCards.Count(), cw = CardWidth, s = Scale();
            if (n > 0 && !snap)
            {
                cardSpacing = Math.Min((W - cw / 2) / n, 2 * cw / 3);
                handLeft = Math.Max((W - (n * cardSpacing + cw - cardSpacing)) / 2 + cw / 2, cw / 2);
            }
            for (int i = 0; i < n; i++)
            {
                PlayingCard card = Hand(i);
                card.MoveTo(handLeft + i * cardSpacing, handTop - (card.flagB != 0 ? 15 * s : 0));
                if (snap)
                {
                    card.x = card.targetX;
                    card.y = card.targetY;
                }
            }
        }

        public void OnCmd21(int player, sbyte[] cards, int next)
        {
            CheckCards(cards);
            IsWaitingForResult = true;
            ApplyPlay(player, cards, next);
        }

        public void ApplyPlay(int player, sbyte[] cards, int next)
        {
            mustLeadLowest = false;
            int seat = SeatIndexOf(player);
            if (player != -1)
                ShowPlay(cards, seat >= 0 ? SeatAnchorMap[seat] : AnchorTop);
            int me = LocalId();
            if (player == me)
            {
                for (int i = handCards.Count() - 1; i >= 0; i--)
                    if (Array.IndexOf(cards, Hand(i).value) >= 0)
                        handCards.RemoveAt(i);
                cursor = 0;
                selection = new sbyte[0];
                selectionKind = CardRules.None;
                ArrangeHand(false);
            }
            TurnId = next;
            SetTurnCommand(next);
            if (TimerSeconds == 0)
                TimerSeconds = 30;
            TimerEnd = Clock() + TimerSeconds * 1000L;
        }

        void SetTurnCommand(int next)
        {
            if (next != LocalId())
                RightCommand = null;
            else
                RightCommand = selection.Length > 0 ? CommandFour : passCommand;
        }

        public void ShowPlay(sbyte[] cards, int anchor)
        {
            int s = Scale(), sx, sy;
            switch (anchor)
            {
            case AnchorTop: sx = W / 2; sy = -27; break;
            case AnchorLeft: sx = -10; sy = (H + F) / 2 - 20; break;
            case AnchorBottom:
                sx = W / 2;
                sy = H + F - 20;
                for (int i = handCards.Count() - 1; i >= 0; i--)
                    if (Array.IndexOf(cards, Hand(i).value) >= 0)
                    {
                        sx = Hand(i).x;
                        sy = Hand(i).y;
                        break;
                    }
                break;
            default: sx = W + 10; sy = (H + F) / 2 - 20; break;
            }
            int cx = W / 2 + ScreenMath.Random(20);
            int cy = H / 2 - 20 * s + ScreenMath.Random(25) + (W < 150 ? 20 : 0);
            int count = Math.Max(cards.Length, 1);
            int r = Math.Min((W - 60) / count + 1, 12);
            tableMoving = true;
            tableCards = new ObjectList();
            for (int i = 0; i < cards.Length; i++)
            {
                PlayingCard card = new PlayingCard(cards[i]);
                card.x = sx + i * cardSpacing;
                card.y = sy;
                card.MoveTo(cx - (r * count / 2 + 6) + i * r * s, cy);
                tableCards.Add(card);
            }
            lastPlay = (sbyte[])cards.Clone();
            lastPlayKind = CardRules.ClassifyCombination(lastPlay);
        }

        public void OnCmd49(int player, int next, bool clear) { ApplyPass(player, next, clear); }

        public void ApplyPass(int player, int next, bool clear)
        {
            GameCharacter seat = FindSeat(player);
            string name = seat != null ? seat.name : "";
            ShowSpeech(string.IsNullOrEmpty(name) ? ExtraAreaTexts.Passes : name + ExtraAreaTexts.NamedPasses, 60, player);
            TurnId = next;
            if (clear)
            {
                tableCards = new ObjectList();
                lastPlayKind = CardRules.None;
                lastPlay = new sbyte[0];
            }
            SetTurnCommand(next);
            TimerEnd = Clock() + TimerSeconds * 1000L;
        }

        // Command 50: the game is settled; with a body a player's cards are shown.
        public void OnSettled()
        {
            firstGame = false;
            waiting = false;
            IsRoundSettled = true;
        }

        public void OnCards(int player, sbyte[] cards)
        {
            CheckCards(cards);
            RevealCards(player, cards);
        }

        public void RevealCards(int player, sbyte[] cards)
        {
            sbyte[] sorted = (sbyte[])cards.Clone();
            CardRules.SortCards(sorted);
            revealedCards = new ObjectList();
            foreach (sbyte v in sorted)
                revealedCards.Add(new PlayingCard(v));
            if (SeatIndexOf(player) >= 0)
                handCards = new ObjectList();
        }

        public void OnCmd51(int player, sbyte rank, int balanceChange, int experienceChange)
        {
            GameCharacter seat = FindSeat(player);
            if (seat != null)
            {
                seat.areaFlag = false;
                seat.SetExperience(Math.Max(0, seat.experience + experienceChange));
                seat.SetBalance(seat.counters[0] + balanceChange);
                if (player == LocalId() && GameSettings.Player != null && GameSettings.Player != seat)
                    GameSettings.Player.SetBalance(seat.counters[0]);
            }
            ShowChatBubble(player, ExtraAreaTexts.Rank + (rank + 1));
        }

        public void OnCmd54(string text)
        {
            ShowSpeech(text, 100, LocalId());
            TurnId = LocalId();
        }

        // ---- Input and requests ---------------------------------------------------------------

        public override void ProcessInput()
        {
            base.ProcessInput();
            int s = Scale();
            if (GameController.PointerPressed)
            {
                draggedCard = -1;
                if (IsPlaying)
                    for (int i = handCards.Count() - 1; i >= 0; i--)
                        if (Hand(i).HitTest())
                        {
                            draggedCard = i;
                            cardDragging = true;
                            dragDx = GameController.PointerX - Hand(i).x;
                            dragDy = GameController.PointerY - Hand(i).y;
                            break;
                        }
                GameController.PointerPressed = false;
            }
            int dx = Math.Abs(GameController.PointerX - GameController.PressX);
            int dy = Math.Abs(GameController.PointerY - GameController.PressY);
            if (cardDragging && draggedCard >= 0 && GameController.PointerHeld && dx > 5 * s && dy > 5 * s)
            {
                PlayingCard card = Hand(draggedCard);
                card.x = GameController.PointerX - dragDx;
                card.y = GameController.PointerY - dragDy;
            }
            if (cardDragging && GameController.PointerReleased)
            {
                if (draggedCard >= 0 && draggedCard < handCards.Count())
                {
                    if (dx < 10 * s && dy < 10 * s)
                    {
                        cursor = draggedCard;
                        PlayingCard card = Hand(draggedCard);
                        SetSelected(draggedCard, card.flagB == 0);
                        card.MoveTo(card.targetX, handTop - (card.flagB != 0 ? 15 * s : 0));
                    }
                    else
                        for (int i = handCards.Count() - 1; i >= 0; i--)
                            if (i != draggedCard && Hand(i).HitTest())
                            {
                                PlayingCard card = Hand(draggedCard);
                                card.x = GameController.PointerX - dragDx;
                                card.y = GameController.PointerY - dragDy;
                                MoveCard(draggedCard, i);
                                break;
                            }
                }
                draggedCard = -1;
                cardDragging = false;
                GameController.PointerReleased = false;
            }
        }

        public void SetSelected(int i, bool selected)
        {
            Hand(i).flagB = (sbyte)(selected ? 1 : 0);
            int n = 0;
            for (int k = 0; k < handCards.Count(); k++)
                if (Hand(k).flagB != 0)
                    n++;
            sbyte[] values = new sbyte[n];
            n = 0;
            for (int k = 0; k < handCards.Count(); k++)
                if (Hand(k).flagB != 0)
                    values[n++] = Hand(k).value;
            CardRules.SortCards(values);
            selection = values;
            selectionKind = values.Length > 0 ? CardRules.ClassifyCombination(values) : CardRules.None;
            ArrangeHand(false);
        }

        // The card identities between from and to shift one place toward from and the dragged
        // card takes place to; every place keeps its target and each card glides from where it is.
        public void MoveCard(int from, int to)
        {
            if (from == to)
                return;
            int n = handCards.Count();
            PlayingCard[] identities = new PlayingCard[n];
            int[] xs = new int[n], ys = new int[n];
            for (int i = 0; i < n; i++)
            {
                identities[i] = new PlayingCard();
                identities[i].CopyFrom(Hand(i));
                xs[i] = Hand(i).x;
                ys[i] = Hand(i).y;
            }
            int step = from < to ? 1 : -1;
            for (int s = from; s != to; s += step)
            {
                Hand(s).CopyFrom(identities[s + step]);
                Hand(s).x = xs[s + step];
                Hand(s).y = ys[s + step];
                Hand(s).MoveTo(Hand(s).targetX, Hand(s).targetY);
            }
            Hand(to).CopyFrom(identities[from]);
            Hand(to).x = xs[from];
            Hand(to).y = ys[from];
            Hand(to).MoveTo(Hand(to).targetX, Hand(to).targetY);
        }

        // Plays the selection.
        public override void OnCommandFour()
        {
            int me = LocalId();
            if (mustLeadLowest)
            {
                if (Array.IndexOf(selection, (sbyte)0) < 0)
                {
                    ShowChatBubble(me, ExtraAreaTexts.MustLeadLowest);
                    return;
                }
                mustLeadLowest = false;
            }
            if (lastPlay.Length > 0 && !CardRules.CompareCombinations(selection, selectionKind, lastPlay, lastPlayKind))
            {
                ShowChatBubble(me, ExtraAreaTexts.DoesNotBeat);
                return;
            }
            AreaRequests.GetInstance().SendCmd21(RoomId, TableId, selection);
            TurnId = -1;
            RightCommand = null;
        }

        public override void OnCommand(int id)
        {
            if (id == 7)
                GameController.ShowMessageWithListenerChoice(ExtraAreaTexts.PassQuestion, this, 0);
            else
                base.OnCommand(id);
        }

        public override void OnListenerCommand(int id, int option)
        {
            if (id != 0)
                return;
            SendPass();
            GameController.HideMessageBox();
        }

        public void SendPass()
        {
            TurnId = -1;
            mustLeadLowest = false;
            AreaRequests.GetInstance().SendCmd49();
        }

        // ---- Frame step ------------------------------------------------------------------------

        public override void Update()
        {
            base.Update();
            if (IsPlaying)
                for (int i = handCards.Count() - 1; i >= 0; i--)
                {
                    int step = Hand(i).StepMove();
                    if (step == -1 || step == 0)
                        Hand(i).flagC = 0;
                    else
                        break;
                }
            if (TimerEnd != 0)
            {
                TimerNow = Clock();
                if (TimerNow > TimerEnd)
                {
                    if (TurnId == LocalId() && IsPlaying)
                    {
                        SendPass();
                    }
                    TimerEnd = 0;
                }
            }
            if (!IsPlaying && !IsWaitingForResult)
            {
                UpdateLobbyCommands();
                RightCommand = null;
            }
            else if (IsRoundSettled)
            {
                LeftCommand = null;
                MiddleCommand = CommandThree;
                RightCommand = null;
            }
            else if (TurnId == LocalId())
            {
                RightCommand = passCommand;
                MiddleCommand = selectionKind != CardRules.None && selection.Length > 0 ? CommandFour : null;
            }
            else
            {
                RightCommand = null;
                MiddleCommand = null;
            }
            StepTableCards();
        }

        void StepTableCards()
        {
            if (!tableMoving)
                return;
            bool moving = false;
            for (int i = 0; i < tableCards.Count(); i++)
                if (TableCard(i).StepMove() != -1)
                    moving = true;
            tableMoving = moving;
        }

        // ---- Painting --------------------------------------------------------------------------

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            PaintRow(surface, tableCards);
            PaintSeatObjects(surface);
            if (IsPlaying || IsWaitingForResult)
                PaintSeatPanels(surface);
            if (IsPlaying)
                PaintHand(surface);
            if (IsPlaying || IsWaitingForResult)
                PaintRevealed(surface);
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
        }

        void PaintRow(DrawSurface surface, ObjectList cards)
        {
            int n = cards.Count();
            for (int i = 0; i < n; i++)
            {
                PlayingCard card = (PlayingCard)cards.Get(i);
                if (W < 150)
                    card.DrawFrameD(surface, false);
                else if (i == n - 1)
                    card.DrawFrameC(surface);
                else
                    card.DrawFrameA(surface);
            }
        }

        void PaintHand(DrawSurface surface)
        {
            int n = handCards.Count();
            for (int i = 0; i < n; i++)
            {
                PlayingCard card = Hand(i);
                PlayingCard drawn = card;
                if (card.flagC != 0)
                {
                    drawn = new PlayingCard(-1);
                    drawn.x = card.x;
                    drawn.y = card.y;
                }
                if (W < 150)
                    drawn.DrawFrameD(surface, false);
                else if (i == n - 1 || card.flagB != 0)
                    drawn.DrawFrameC(surface);
                else if (cardSpacing <= 14 && card.x == card.targetX && card.y == card.targetY)
                    drawn.DrawFrameA(surface);
                else
                    drawn.DrawFrameB(surface);
            }
        }

        void PaintRevealed(DrawSurface surface)
        {
            int n = revealedCards.Count();
            if (n == 0)
                return;
            int s = Scale();
            int c = Math.Min((W - 60) / n + 1, 12);
            int x = W / 2 - (n * c) / 2 + 6;
            for (int i = 0; i < n; i++)
            {
                PlayingCard card = (PlayingCard)revealedCards.Get(i);
                card.x = x + i * c * s;
                card.y = (H + F) / 2;
            }
            PaintRow(surface, revealedCards);
        }

        void PaintSeatPanels(DrawSurface surface)
        {
            UiFont label = GameController.Font0, timer = GameController.Font2;
            int s = Scale();
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                int anchor = SeatAnchorMap[i];
                int[] at = SeatAnchors[anchor];
                int x = at[0], y = at[1] + 5;
                if (anchor == AnchorLeft) x -= 10;
                else if (anchor == AnchorRight) x += 10;
                else if (anchor == AnchorBottom) y -= 60;
                if (W > 160 && label != null)
                    label.DrawString(surface, seat.balanceText, x, y, (TextAlign)at[2]);
                if (seat.id != TurnId || MiddleCommand == CommandThree || TimerEnd == 0 || timer == null)
                    continue;
                int line = timer.LineHeight() + 2;
                int top = anchor == AnchorBottom ? handTop - CardHeight / 2 - line - 4 : at[1] + UiComponent.FontHeight3;
                int left = at[0] - 10 * s;
                surface.SetColor(0xFFFCAD);
                surface.FillRect(left, top, 22 * s, line);
                surface.SetColor(0x051300);
                surface.DrawRect(left, top, 22 * s, line);
                long seconds = (TimerEnd - Clock()) / 1000;
                timer.DrawString(surface, seconds.ToString(), left + 11 * s, top + 1, TextAlign.Centre);
            }
        }
    }
}
