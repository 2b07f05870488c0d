using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // The rummy table's picture: seat labels, the countdown, the other seats' taken cards, laid
    // melds, discards and remaining cards, the own hand with its group marks, the turn marker.
    // The countdown's font is Font2, the labels' Font0.
    public partial class MainArea
    {
        PlayingCard scratch;

        public static UiFont TimerFont() { return GameController.Font2; }
        public static UiFont NumberFont() { return GameController.Font0; }

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            PaintSeatObjects(surface);
            PaintCountdown(surface);
            if (IsPlaying)
            {
                PaintSeatLabels(surface);
                PaintSeatCards(surface);
                if (!roundOver)
                    PaintTurnMarker(surface);
            }
            // Last, so that what the seats say stands over the cards.
            PaintBubbles(surface);
        }

        void PaintTurnMarker(DrawSurface surface)
        {
            int s = SeatIndexOf(markerPlayer);
            if (s < 0 || ExtraImage == null || LabelAnchors == null)
                return;
            int position = SeatAnchorMap[s];
            if (position < 0 || position > 3)
                return;
            SlotEntry l = LabelAnchors[position];
            int scale = Scale(), t = UiComponent.FontHeight3;
            switch (position)
            {
            case 0: surface.DrawImage(ExtraImage, l.X, l.Y + 13 * scale + t, 3); break;
            case 1: surface.DrawImage(ExtraImage, l.X, l.Y + t, 0); break;
            case 2: surface.DrawImage(ExtraImage, l.X, l.Y - 13 * scale, 3); break;
            default: surface.DrawImage(ExtraImage, l.X - 13 * scale, l.Y + 13 * scale + t, 3); break;
            }
        }

        // The whole seconds left of the turn, or null when none are shown.
        public string CountdownText()
        {
            if (!IsPlaying || IsRoundSettled)
                return null;
            long remaining = TimerSeconds - TimerEnd;
            if (remaining <= 0 || LabelAnchors == null || LabelAnchors[0] == null)
                return null;
            return remaining.ToString();
        }

        public void PaintCountdown(DrawSurface surface)
        {
            string text = CountdownText();
            UiFont font = TimerFont();
            if (text == null || font == null)
                return;
            font.DrawString(surface, text, GameController.CenterX, CountdownY(), TextAlign.Centre);
        }

        public void PaintSeatLabels(DrawSurface surface)
        {
            UiFont font = NumberFont();
            if (font == null || LabelAnchors == null)
                return;
            for (int i = 0; i < Seats && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                bool current = seat.id == TurnId;
                if (GameController.ScreenWidth < 160 && !current)
                    continue;
                if (current && GameController.FrameCounter % 20 <= 5 && !roundOver)
                    continue;
                SlotEntry at = LabelAnchors[SeatAnchorMap[i]];
                font.DrawString(surface, seat.balanceText, at.X, at.Y, (TextAlign)at.Value);
            }
        }

        PlayingCard Scratch(int value, int x, int y)
        {
            scratch.SetValue((sbyte)value);
            scratch.x = x;
            scratch.y = y;
            return scratch;
        }

        int SeatAt(int position)
        {
            for (int i = 0; i < Seats && i < Members.Count(); i++)
                if (SeatAnchorMap[i] == position && Seat(i).id != -1)
                    return i;
            return -1;
        }

        public void PaintSeatCards(DrawSurface surface)
        {
            if (DiscardAnchors == null || TakenAnchors == null)
                return;
            scratch = new PlayingCard(-1);
            int pile = PileSpacing <= 12 && GameController.ScreenWidth > 200 ? 20 : PileSpacing;
            PaintTakenCards(surface, SeatAt(1));
            PaintLaidMelds(surface, SeatAt(1), 1);
            PaintDiscards(surface);
            for (int i = 0; i < Seats && i < Members.Count(); i++)
            {
                if (Seat(i).id == -1)
                    continue;
                int p = SeatAnchorMap[i];
                if (p == 2)
                    continue;
                int[] row = remainingCards[i];
                int n = CountValues(row);
                if (n == -1)
                    n = row.Length;
                SlotEntry a = DiscardAnchors[p];
                for (int k = 0; k < n; k++)
                {
                    PlayingCard card = p == 0
                        ? Scratch(row[k], a.X + (n - 1) * PileSpacing / 2 - k * PileSpacing, a.Y)
                        : Scratch(row[k], a.X, a.Y - (n - 1) * pile / 2 + k * pile);
                    card.DrawFrameC(surface);
                }
            }
            PaintTakenCards(surface, SeatAt(0));
            PaintLaidMelds(surface, SeatAt(0), 0);
            PaintTakenCards(surface, SeatAt(3));
            PaintLaidMelds(surface, SeatAt(3), 3);
            PaintLaidMelds(surface, SeatAt(2), 2);
            PaintHand(surface);
        }

        void PaintTakenCards(DrawSurface surface, int seat)
        {
            if (seat < 0)
                return;
            foreach (PlayingCard card in takenRows[seat])
            {
                if (card == null)
                    break;
                card.DrawFrameC(surface);
                card.flagA = 1;
                PaintGroupMark(surface, 1, card.x, card.y);
            }
        }

        // The number of steps a meld row takes: a value or a single gap counts one; a second -1
        // in a row takes the gap back and ends the row.
        public static int MeldRowCount(int[] row)
        {
            int c = 0;
            bool gap = false;
            foreach (int v in row)
            {
                if (v != -1)
                {
                    c++;
                    gap = false;
                    continue;
                }
                if (gap)
                {
                    c--;
                    break;
                }
                gap = true;
                c++;
            }
            return c;
        }

        void PaintLaidMelds(DrawSurface surface, int seat, int p)
        {
            if (seat < 0)
                return;
            int[] row = laidMelds[seat];
            if (row[0] == -1)
                return;
            int c = MeldRowCount(row);
            int step = rowStep / 2;
            if (c > 0)
            {
                step = (p == 0 || p == 2 ? GameController.CenterX : GameController.CenterY) / c;
                step = Math.Max(Math.Min(step, rowStep), rowStep / 2);
            }
            SlotEntry a = TakenAnchors[p];
            int half = (c - 1) * step / 2;
            for (int k = 0; k < MeldEntries; k++)
            {
                if (row[k] == -1)
                    continue;
                PlayingCard card;
                if (p == 0)
                    card = Scratch(row[k], a.X + half - k * step, a.Y);
                else if (p == 2)
                    card = Scratch(row[k], a.X - half + k * step, a.Y);
                else
                    card = Scratch(row[k], a.X, a.Y - half + k * step);
                card.DrawFrameC(surface);
            }
        }

        public void PaintDiscards(DrawSurface surface)
        {
            if (roundOver)
                return;
            for (int i = 0; i < Seats && i < Members.Count(); i++)
            {
                if (Seat(i).id == -1)
                    continue;
                foreach (PlayingCard card in discardRows[i])
                {
                    if (card == null)
                        break;
                    card.DrawFrameC(surface);
                }
            }
        }

        public void PaintHand(DrawSurface surface)
        {
            if (scratch == null)
                scratch = new PlayingCard(-1);
            for (int i = 0; i < HandSlots; i++)
            {
                PlayingCard card = hand[i];
                if (card.value == -1)
                    continue;
                PlayingCard drawn = card.flagC != 0 ? Scratch(-1, card.x, card.y) : card;
                PlayingCard next = i < HandSlots - 1 ? hand[i + 1] : null;
                if (i == HandSlots - 1 || next.value == -1 || i == cursor)
                    drawn.DrawFrameC(surface);
                else if (HandSpacing > 14)
                    drawn.DrawFrameB(surface);
                else if (next.x == next.targetX)
                    drawn.DrawFrameA(surface);
                else
                    drawn.DrawFrameB(surface);
                if (card.flagA != 0)
                    PaintGroupMark(surface, card.flagA, card.x, card.y);
            }
        }

        public void PaintGroupMark(DrawSurface surface, int group, int x, int y)
        {
            int colour = group == 1 || group == 4 ? groupColours[0]
                : group == 2 || group == 5 ? groupColours[1]
                : group == 3 || group == 6 ? groupColours[2] : 0x000000;
            surface.SetColor(colour);
            surface.FillRect(x - CardWidth / 2 + 2, y - CardHeight / 2 + 22, 7, 2);
        }
    }
}
