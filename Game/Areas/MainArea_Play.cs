using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // The rummy table's input, the local player's requests and the server's messages. A message
    // whose card value lies outside 0..51 (other than -1 for no card) or whose seat or row index
    // lies outside its table is refused before anything changes: the handler's guard logs it and
    // drops that message.
    public partial class MainArea
    {
        // ---- Input ---------------------------------------------------------------------------

        public override void ProcessInput()
        {
            base.ProcessInput();
            int s = Scale();
            if (GameController.PointerPressed)
            {
                draggedIndex = -1;
                if (IsPlaying)
                    for (int i = HandSlots - 1; i >= 0; i--)
                    {
                        PlayingCard card = hand[i];
                        if (card.value != -1 && card.HitTest())
                        {
                            cardDragging = true;
                            draggedIndex = i;
                            grabDx = GameController.PointerX - card.x;
                            grabDy = GameController.PointerY - card.y;
                            break;
                        }
                    }
                GameController.PointerPressed = false;
            }
            int dx = Math.Abs(GameController.PressX - GameController.PointerX);
            int dy = Math.Abs(GameController.PressY - GameController.PointerY);
            if (cardDragging && draggedIndex >= 0 && GameController.PointerHeld && dx > 5 * s && dy > 5 * s)
            {
                PlayingCard card = hand[draggedIndex];
                card.x = GameController.PointerX - grabDx;
                card.y = GameController.PointerY - grabDy;
            }
            if (cardDragging && GameController.PointerReleased)
            {
                if (draggedIndex >= 0)
                {
                    if (dx < 10 * s && dy < 10 * s)
                    {
                        PlayingCard card = hand[draggedIndex];
                        bool raise = card.flagB == 0;
                        card.flagB = (sbyte)(raise ? 1 : 0);
                        card.MoveTo(card.targetX, HandAnchor.Y - (raise ? 15 * s : 0));
                    }
                    else
                        for (int i = HandSlots - 1; i >= 0; i--)
                        {
                            if (i == draggedIndex || hand[i].value == -1 || !hand[i].HitTest())
                                continue;
                            MoveHandCard(draggedIndex, i);
                            ClearLooseGroups();
                            Regroup();
                            break;
                        }
                }
                draggedIndex = -1;
                cardDragging = false;
                GameController.PointerReleased = false;
            }
        }

        // The dragged card goes into slot to; the cards between glide one slot toward from.
        public void MoveHandCard(int from, int to)
        {
            if (from == to)
                return;
            PlayingCard dragged = hand[from];
            int hx = dragged.targetX, hy = dragged.targetY;
            int px = hand[to].x, py = hand[to].y;
            int step = from < to ? 1 : -1;
            for (int s = from; s != to; s += step)
            {
                PlayingCard next = hand[s + step];
                int nx = next.x, ny = next.y;
                hand[s] = next;
                next.MoveTo(hx, hy);
                hx = nx;
                hy = ny;
            }
            hand[to] = dragged;
            dragged.MoveTo(px, py);
        }

        // ---- Requests --------------------------------------------------------------------------

        public override void OnCommand(int id)
        {
            switch (id)
            {
            case 7: SendTake(); break;
            case 8: SendDraw(); break;
            case 9: SendLayDown(); break;
            default: base.OnCommand(id); break;
            }
        }

        public void SendTake()
        {
            int[] selection = { -1, -1, -1, -1, -1 };
            int n = 0;
            for (int i = 0; i < HandSlots; i++)
            {
                if (hand[i].value == -1 || hand[i].flagB == 0)
                    continue;
                if (n == selection.Length)
                {
                    GameController.ShowMessage(MainAreaTexts.TooManyCards);
                    return;
                }
                selection[n++] = hand[i].value;
            }
            if (n < 2)
            {
                GameController.ShowMessage(MainAreaTexts.TooFewCards);
                return;
            }
            int[] candidate = new int[6];
            Array.Copy(selection, candidate, 5);
            candidate[5] = lastDiscard;
            int kind;
            if (IsSet((int[])candidate.Clone()))
                kind = 0;
            else if (IsRun((int[])candidate.Clone()))
                kind = 1;
            else
            {
                GameController.ShowMessage(MainAreaTexts.InvalidMeld);
                return;
            }
            int[] ascending = SortValues((int[])selection.Clone());
            for (int k = 0; k < n; k++)
                for (int i = 0; i < HandSlots; i++)
                    if (hand[i].value == ascending[k] && !CanRemoveFromGroup(i))
                    {
                        GameController.ShowMessage(MainAreaTexts.InvalidMeld);
                        return;
                    }
            takeSelection = selection;
            ClearCommands();
            ShowWaitCommand();
            AreaRequests.GetInstance().SendCmd64(selection, kind);
        }

        public void SendDraw()
        {
            ClearCommands();
            ShowWaitCommand();
            AreaRequests.GetInstance().SendCmd63();
        }

        public void SendLayDown()
        {
            if (TurnId != LocalId())
            {
                GameController.ShowMessage(MainAreaTexts.NotYourTurn);
                return;
            }
            ClearCommands();
            ShowWaitCommand();
            AreaRequests.GetInstance().SendCmd65(LayDownSlots());
        }

        // The hand as the lay-down request's slots: a grouped card with its group as the kind.
        public AreaRequests.Slot[] LayDownSlots()
        {
            AreaRequests.Slot[] slots = new AreaRequests.Slot[HandSlots];
            for (int i = 0; i < HandSlots; i++)
            {
                slots[i] = new AreaRequests.Slot();
                bool grouped = hand[i].value != -1 && hand[i].flagA != 0;
                slots[i].kind = grouped ? hand[i].flagA : (sbyte)0;
                slots[i].value = hand[i].value;
            }
            return slots;
        }

        // Discards the one raised card.
        public override void OnCommandFour()
        {
            int raised = 0, slot = -1;
            for (int i = 0; i < HandSlots; i++)
                if (hand[i].value != -1 && hand[i].flagB != 0)
                {
                    raised++;
                    slot = i;
                }
            if (raised > 1)
            {
                GameController.ShowMessage(MainAreaTexts.ChooseOne);
                return;
            }
            if (raised == 0)
            {
                GameController.ShowMessage(MainAreaTexts.ChooseCard);
                return;
            }
            if (!CanLeaveGroup(slot))
                return;
            ClearCommands();
            ShowWaitCommand();
            AreaRequests.GetInstance().SendCmd21Variant4(hand[slot].value);
        }

        // In lay-down mode a drawn card is offered to the first own laid meld it completes.
        public void TryAttachDrawn(int value)
        {
            int[] row = laidMelds[PlayerSeat];
            int[] list = { -1, -1, -1, -1, -1, -1 };
            int n = 0;
            for (int j = 0; j < MeldEntries; j++)
            {
                if (row[j] != -1)
                {
                    if (n < 5)
                        list[n++] = row[j];
                    continue;
                }
                list[5] = value;
                if (IsMeld(list))
                {
                    AreaRequests.GetInstance().SendCmd67(SortValues(list));
                    return;
                }
                Fill(list, -1);
                n = 0;
            }
        }

        // ---- Server messages ----------------------------------------------------------------

        static void CheckCard(int value)
        {
            if (value < -1 || value > 51)
                throw new ArgumentOutOfRangeException("card", value, "card value outside 0..51");
        }

        static void CheckIndex(int index, int count, string name)
        {
            if (index < 0 || index >= count)
                throw new ArgumentOutOfRangeException(name, index, "index outside 0.." + (count - 1));
        }

        int Me() { return LocalId(); }

        PlayingCard OwnCard(int value, int x, int y)
        {
            PlayingCard card = new PlayingCard((sbyte)value);
            card.x = x;
            card.y = y;
            card.MoveTo(x, y);
            return card;
        }

        public void OnCmd20(sbyte seconds, ObjectList cards, int first, int marker)
        {
            PlayingCard[] dealt = new PlayingCard[cards.Count()];
            if (dealt.Length > HandSlots)
                throw new ArgumentOutOfRangeException("cards", dealt.Length, "more cards than hand slots");
            for (int i = 0; i < dealt.Length; i++)
            {
                dealt[i] = (PlayingCard)cards.Get(i);
                CheckCard(dealt[i].value);
            }
            StartDeal(seconds, dealt, first, marker);
        }

        public void StartDeal(int seconds, PlayingCard[] cards, int first, int marker)
        {
            AssignSeatPositions();
            TurnId = first;
            ResetTable();
            StartTurnTimer();
            lastDiscarder = first;
            TimerSeconds = seconds;
            markerPlayer = marker;
            IsPlaying = true;
            for (int i = 0; i < HandSlots; i++)
                ClearHandSlot(i);
            for (int i = 0; i < cards.Length && i < HandSlots; i++)
                hand[i] = new PlayingCard(cards[i].value);
            for (int i = 0; i < HandSlots; i++)
            {
                hand[i].x = GameController.CenterX;
                hand[i].y = GameController.CenterY;
                hand[i].flagC = 1;
            }
            SortHand(hand);
            Regroup();
            if (first != Me())
                ClearCommands();
            PlaceSeatObjects();
            LayoutHand(false);
        }

        public void OnCmd21(int next, int discarder, sbyte card, sbyte slot) { OnDiscard(next, discarder, card, slot); }

        public void OnDiscard(int next, int discarder, int card, int slot)
        {
            CheckCard(card);
            if (card == -1)
            {
                MiddleCommand = CommandFour;
                RightCommand = null;
                GameController.ShowMessage(MainAreaTexts.DiscardRefused);
                return;
            }
            CheckIndex(slot, DiscardPlaces, "row slot");
            ClearCommands();
            StartTurnTimer();
            int s = SeatIndexOf(discarder);
            if (s < 0)
                return;
            int me = Me();
            if (next == me)
            {
                int free = FirstNullIndex(discardRows[PlayerSeat]);
                if (free >= 0 && free <= 3)
                    SetTakeOrDrawCommands();
                ClearLooseGroups();
                Regroup();
            }
            lastDiscard = card;
            TurnId = next;
            lastDiscarder = discarder;
            discardSlot[s] = (sbyte)slot;
            PlayingCard entering = new PlayingCard((sbyte)card);
            discardRows[s][slot] = entering;
            int position = SeatAnchorMap[s];
            if (position == AnchorTop)
            {
                entering.x = DiscardAnchors[0].X;
                entering.y = -CardHeight / 2;
            }
            else if (position == AnchorLeft)
            {
                entering.x = -CardWidth / 2;
                entering.y = DiscardAnchors[1].Y;
            }
            else if (position == AnchorRight)
            {
                entering.x = GameController.ScreenWidth + CardWidth / 2;
                entering.y = DiscardAnchors[3].Y;
            }
            ArrangeDiscardRow(s);
            if (discarder == me)
            {
                for (int i = 0; i < HandSlots; i++)
                    if (hand[i].value == card)
                    {
                        entering.x = hand[i].x;
                        entering.y = hand[i].y;
                        entering.MoveTo(entering.targetX, entering.targetY);
                        RemoveHandCard(i);
                        break;
                    }
                if (hand[cursor].value == -1)
                    cursor = Math.Max(0, FirstFreeHandSlot() - 1);
            }
            LowerAllCards();
            LayoutHand(false);
        }

        public void ArrangeDiscardRow(int seat)
        {
            PlayingCard[] row = discardRows[seat];
            int position = SeatAnchorMap[seat];
            SlotEntry a = DiscardAnchors[position];
            int n = 0;
            foreach (PlayingCard card in row)
                if (card != null)
                    n++;
            int half = (n - 1) * rowStep / 2, k = 0;
            foreach (PlayingCard card in row)
            {
                if (card == null)
                    continue;
                if (position == AnchorTop)
                    card.MoveTo(a.X + half - k * rowStep, a.Y);
                else if (position == AnchorBottom)
                    card.MoveTo(a.X - half + k * rowStep, a.Y);
                else
                    card.MoveTo(a.X, a.Y - half + k * rowStep);
                k++;
            }
        }

        public void ArrangeTakenRow(int seat)
        {
            PlayingCard[] row = takenRows[seat];
            int position = SeatAnchorMap[seat];
            SlotEntry a = TakenAnchors[position];
            int n = FirstNullIndex(row);
            if (n == -1)
                n = row.Length;
            int half = (n - 1) * rowStep / 2;
            for (int k = 0; k < n; k++)
            {
                if (position == AnchorTop)
                    row[k].MoveTo(a.X + half - k * rowStep, a.Y);
                else
                    row[k].MoveTo(a.X, a.Y - half + k * rowStep);
            }
        }

        public void OnCmd49(int player, int marker) { OnTurn(player, marker); }

        public void OnTurn(int player, int marker)
        {
            if (SeatIndexOf(player) < 0)
                return;
            markerPlayer = marker;
            if (player == Me() && TurnId != player)
            {
                SetTakeOrDrawCommands();
                LayoutHand(false);
            }
            TurnId = player;
            StartTurnTimer();
        }

        public void OnCmd63(sbyte card) { OnDrawn(card); }

        public void OnDrawn(int card)
        {
            CheckCard(card);
            if (FirstFreeHandSlot() == -1 && !HasTakenMeldCard())
                throw new InvalidOperationException("a drawn card with a full hand");
            int slot = OpenSlotBeforeTakenMelds();
            PlayingCard drawn = new PlayingCard((sbyte)card);
            drawn.x = GameController.CenterX;
            drawn.y = CountdownY();
            hand[slot] = drawn;
            LayoutHand(false);
            if (TurnId == Me())
            {
                if (FirstNullIndex(discardRows[PlayerSeat]) == 3)
                    SetLayDownCommand();
                else
                {
                    MiddleCommand = CommandFour;
                    RightCommand = null;
                }
            }
            if (layDownMode)
                TryAttachDrawn(card);
            else
            {
                ClearLooseGroups();
                Regroup();
            }
        }

        bool HasTakenMeldCard()
        {
            for (int i = 0; i < HandSlots; i++)
                if (IsTakenMeld(hand[i].flagA))
                    return true;
            return false;
        }

        // The line of the countdown, from which drawn cards fly into the hand.
        public int CountdownY()
        {
            if (DiscardAnchors == null)
                return GameController.CenterY;
            UiFont font = TimerFont();
            int h = font == null ? 0 : font.LineHeight();
            return DiscardAnchors[0].Y + (DiscardAnchors[2].Y - DiscardAnchors[0].Y) / 2 - h / 2;
        }

        public void OnCmd64(bool ok, sbyte count, int marker, sbyte slot) { OnTaken(ok, count, marker, slot); }

        public void OnTaken(bool ok, int count, int marker, int slot)
        {
            int u = SeatIndexOf(TurnId);
            if (u < 0)
                return;
            int me = Me();
            if (ok)
            {
                CheckIndex(slot, DiscardPlaces, "row slot");
                CheckIndex(count, takeSelection.Length + 1, "count");
                CheckCard(lastDiscard);
                int p = SeatIndexOf(lastDiscarder);
                int w = SeatIndexOf(markerPlayer);
                if (p >= 0)
                    CheckIndex(w, Seats, "marker seat");
                if (FirstNullIndex(takenRows[u]) == -1)
                    throw new InvalidOperationException("the taken row is full");
                if (TurnId == me && FirstFreeHandSlot() == -1)
                    throw new InvalidOperationException("a taken card with a full hand");
                int x = 0, y = 0;
                if (p >= 0)
                {
                    PlayingCard taken = discardRows[p][discardSlot[p]];
                    if (taken != null)
                    {
                        x = taken.x;
                        y = taken.y;
                    }
                    if (p != w)
                    {
                        PlayingCard refill = discardRows[w][discardSlot[w]];
                        discardRows[p][discardSlot[p]] = refill;
                        if (refill != null)
                            refill.MoveTo(x, y);
                    }
                    discardRows[w][discardSlot[w]] = null;
                    markerPlayer = marker;
                    discardSlot[w] = (sbyte)slot;
                }
                if (TurnId == me)
                {
                    meldsTaken++;
                    if (FirstNullIndex(discardRows[PlayerSeat]) == 3)
                        SetLayDownCommand();
                    else
                    {
                        MiddleCommand = CommandFour;
                        RightCommand = null;
                    }
                    for (int j = count - 1; j >= 0; j--)
                        MoveToHandEnd(takeSelection[j], meldsTaken);
                    int free = FirstFreeHandSlot();
                    PlayingCard card = Card(lastDiscard, meldsTaken);
                    card.x = x;
                    card.y = y;
                    hand[free] = card;
                    for (int k = 0; k < TakenPlaces; k++)
                        if (takenMarkers[k].value == -1)
                        {
                            takenMarkers[k] = card;
                            break;
                        }
                    ClearLooseGroups();
                    Regroup();
                }
                PlayingCard shown = new PlayingCard((sbyte)lastDiscard);
                shown.x = x;
                shown.y = y;
                takenRows[u][FirstNullIndex(takenRows[u])] = shown;
                ArrangeTakenRow(u);
                LowerAllCards();
            }
            else if (TurnId == me)
            {
                GameController.ShowMessage(MainAreaTexts.InvalidMeld);
                SetTakeOrDrawCommands();
            }
            if (TurnId == me || lastDiscarder == me)
                LayoutHand(false);
            for (int s = 0; s < Seats; s++)
                ArrangeDiscardRow(s);
        }

        // The hand card of that value gets the group and moves to the first free slot.
        void MoveToHandEnd(int value, int group)
        {
            for (int i = 0; i < HandSlots; i++)
            {
                if (hand[i].value != value || value == -1)
                    continue;
                PlayingCard card = hand[i];
                card.flagA = (sbyte)group;
                int free = FirstFreeHandSlot();
                if (free == -1)
                    return;
                hand[free] = card;
                for (int s = i; s < HandSlots - 1; s++)
                    hand[s] = hand[s + 1];
                ClearHandSlot(HandSlots - 1);
                return;
            }
        }

        public void OnCmd65(bool ok, sbyte[] cards, bool closing, int[] unused, int player)
        {
            int[] values = new int[MeldEntries];
            Fill(values, -1);
            for (int i = 0; i < cards.Length && i < MeldEntries; i++)
            {
                CheckCard(cards[i]);
                values[i] = cards[i];
            }
            OnLaidDown(ok, values, closing, player);
        }

        public void OnLaidDown(bool ok, int[] cards, bool closing, int player)
        {
            if (!ok)
            {
                GameController.ShowMessage(MainAreaTexts.LayDownRefused);
                return;
            }
            int l = SeatIndexOf(player);
            LowerAllCards();
            CheckIndex(l, Seats, "seat");
            int[] row = laidMelds[l];
            int a = -1;
            for (int j = 0; j < MeldEntries; j++)
                if (row[j] == -1 && (j == 0 || row[j - 1] == -1))
                {
                    a = j;
                    break;
                }
            if (a == -1)
                a = row[MeldEntries - 1] == -1 ? 1 : 0;
            for (int j = a; j < MeldEntries; j++)
                if (cards[j - a] != -1)
                    row[j] = cards[j - a];
            if (player == Me())
            {
                layDownMode = true;
                for (int i = 0; i < HandSlots; i++)
                    if (hand[i].value != -1 && Array.IndexOf(cards, (int)hand[i].value) >= 0)
                        ClearHandSlot(i);
                MiddleCommand = CommandFour;
                RightCommand = null;
                SortHand(hand);
                if (hand[cursor].value == -1)
                    cursor = Math.Max(0, FirstFreeHandSlot() - 1);
                LayoutHand(false);
            }
            if (closing)
            {
                roundOver = true;
                MiddleCommand = CommandThree;
                RightCommand = null;
            }
        }

        public void OnCmd67(bool ok, sbyte card) { OnAttached(ok, card); }

        public void OnAttached(bool ok, int card)
        {
            int s = SeatIndexOf(TurnId);
            if (s < 0 || !ok)
                return;
            CheckCard(card);
            if (TurnId == Me())
            {
                for (int i = 0; i < HandSlots && hand[i].value != -1; i++)
                    if (hand[i].value == card)
                    {
                        ClearHandSlot(i);
                        break;
                    }
                LayoutHand(false);
            }
            int[] row = laidMelds[s];
            int[] list = { -1, -1, -1, -1, -1, -1 };
            int n = 0;
            for (int j = 0; j < MeldEntries; j++)
            {
                if (row[j] != -1)
                {
                    if (n < 5)
                        list[n++] = row[j];
                    continue;
                }
                list[5] = card;
                if (IsMeld(list))
                {
                    for (int k = MeldEntries - 1; k > j; k--)
                        row[k] = row[k - 1];
                    row[j] = card;
                    return;
                }
                Fill(list, -1);
                n = 0;
            }
        }

        public void OnCmd68(sbyte unused) { LayoutHand(false); }

        // The round's result: the results by seat and each seat's remaining cards.
        public void OnDeal(int[] results, sbyte[][] remaining, int[] unused) { OnRoundResult(results, remaining); }

        public void OnRoundResult(int[] results, sbyte[][] remaining)
        {
            if (results.Length != Seats || remaining.Length != Seats)
                throw new ArgumentOutOfRangeException("results", results.Length, "four seats expected");
            foreach (sbyte[] row in remaining)
            {
                if (row.Length > RemainingEntries)
                    throw new ArgumentOutOfRangeException("remaining", row.Length, "more than 11 cards");
                foreach (sbyte v in row)
                    CheckCard(v);
            }
            int winner = -1, best = 1000;
            for (int j = 0; j < Seats; j++)
                if (results[j] >= 0 && results[j] < best)
                {
                    best = results[j];
                    winner = j;
                }
            for (int j = 0; j < Seats; j++)
            {
                Fill(remainingCards[j], -1);
                for (int k = 0; k < remaining[j].Length; k++)
                    remainingCards[j][k] = remaining[j][k];
            }
            roundOver = true;
            MiddleCommand = CommandThree;
            RightCommand = null;
            for (int j = 0; j < Seats && j < Members.Count(); j++)
            {
                GameCharacter seat = Seat(j);
                if (seat.id == -1 || results[j] == -1)
                    continue;
                string text = results[j] == -2 ? MainAreaTexts.GaveUp : j == winner ? MainAreaTexts.Winner : MainAreaTexts.Loser;
                ShowChatBubble(seat.id, text);
                seat.areaFlag = false;
            }
            GameCharacter own = FindSeat(Me());
            if (own != null)
                own.areaFlag = false;
            LayoutHand(false);
        }

        public void OnCmd69(int player, int[] unused)
        {
            roundOver = true;
            MiddleCommand = CommandThree;
            RightCommand = null;
            ShowChatBubble(player, MainAreaTexts.InstantWin);
            ShowChatBubble(lastDiscarder, MainAreaTexts.Giver);
        }

        public void OnCmd70(int unused)
        {
            roundOver = true;
            MiddleCommand = CommandThree;
            RightCommand = null;
            if (!IsWaitingForResult && PlayerSeat >= 0 && PlayerSeat < Members.Count())
                ShowChatBubble(Seat(PlayerSeat).id, MainAreaTexts.Winner);
            IsPlaying = true;
        }

        // Joining a running table: every seat's discards and taken cards in place at once.
        public void OnTableState(sbyte seconds, int current, int discarder, sbyte[][] discards, sbyte[][] taken, int marker)
        {
            if (discards.Length != Seats || taken.Length != Seats)
                throw new ArgumentOutOfRangeException("rows", discards.Length, "four seats expected");
            for (int j = 0; j < Seats; j++)
            {
                if (discards[j].Length > DiscardPlaces || taken[j].Length > TakenPlaces)
                    throw new ArgumentOutOfRangeException("rows", j, "row too long");
                foreach (sbyte v in discards[j])
                    CheckCard(v);
                foreach (sbyte v in taken[j])
                    CheckCard(v);
            }
            ResetTable();
            IsWaitingForResult = true;
            StartTurnTimer();
            for (int j = 0; j < Seats; j++)
            {
                for (int k = 0; k < discards[j].Length; k++)
                    if (discards[j][k] != -1)
                        discardRows[j][k] = new PlayingCard(discards[j][k]);
                int n = 0;
                for (int k = 0; k < taken[j].Length; k++)
                    if (taken[j][k] != -1)
                        takenRows[j][n++] = new PlayingCard(taken[j][k]);
            }
            TimerSeconds = seconds;
            TurnId = current;
            lastDiscarder = discarder;
            markerPlayer = marker;
            IsPlaying = true;
            int own = PlayerSeat;
            if (own >= 0 && own < Seats)
            {
                for (int k = 0; k < DiscardPlaces; k++)
                    discardRows[own][k] = null;
                for (int k = 0; k < TakenPlaces; k++)
                    takenRows[own][k] = null;
                Fill(laidMelds[own], -1);
                Fill(remainingCards[own], -1);
            }
            if (DiscardAnchors != null && TakenAnchors != null)
                for (int j = 0; j < Seats; j++)
                {
                    ArrangeDiscardRow(j);
                    ArrangeTakenRow(j);
                    SnapRow(discardRows[j]);
                    SnapRow(takenRows[j]);
                }
            PlaceSeatObjects();
            HandSpacing = Math.Min((GameController.ScreenWidth - CardWidth / 2) / 10, 2 * (CardWidth / 3));
        }

        static void SnapRow(PlayingCard[] row)
        {
            foreach (PlayingCard card in row)
                if (card != null)
                {
                    card.x = card.targetX;
                    card.y = card.targetY;
                }
        }
    }
}
