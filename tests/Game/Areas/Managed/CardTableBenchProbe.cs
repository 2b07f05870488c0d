using Game.Areas;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // The rummy table's hand work after a drag: 1,000 random drags over a full ten-card hand,
    // each followed by the regrouping (ClearLooseGroups and Regroup), against the same drags each
    // followed by SortHand alone.
    public static class CardTableBenchProbe
    {
        const int Drags = 1000;
        static int[] from, to;
        static int[] dealt;
        static MainArea area;

        // 1 when a regrouped hand holds the dealt cards and its groups are runs or sets.
        public static int Prepare()
        {
            AreaBase.ResetTableForTests();
            MainArea.ResetForTests();
            area = MainArea.GetInstance();
            AreaBase.IsPlaying = true;
            RandomSource random = new RandomSource(108);
            from = new int[Drags];
            to = new int[Drags];
            for (int i = 0; i < Drags; i++)
            {
                from[i] = random.NextInt(MainArea.HandSlots);
                to[i] = random.NextInt(MainArea.HandSlots);
            }
            // Two runs, a set and a free card, dealt out of order.
            dealt = new[] { 40, 0, 13, 4, 17, 8, 21, 26, 27, 24 };
            Deal();
            Regroup();
            for (int g = 4; g <= area.groupCounter; g++)
            {
                int[] values = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
                int n = 0;
                foreach (PlayingCard card in area.hand)
                    if (card.flagA == g)
                        values[n++] = card.value;
                if (!MainArea.IsRun((int[])values.Clone()) && !MainArea.IsSet((int[])values.Clone()))
                    return 0;
            }
            int sum = 0;
            foreach (PlayingCard card in area.hand)
                sum += card.value;
            int expected = 0;
            foreach (int v in dealt)
                expected += v;
            return sum == expected && area.groupCounter > 3 ? 1 : 0;
        }

        static void Deal()
        {
            for (int i = 0; i < MainArea.HandSlots; i++)
                area.hand[i] = new PlayingCard((sbyte)dealt[i]);
        }

        static int Regroup()
        {
            area.ClearLooseGroups();
            area.Regroup();
            return area.groupCounter;
        }

        public static int RegroupDrags()
        {
            Deal();
            int groups = 0;
            for (int i = 0; i < Drags; i++)
            {
                area.MoveHandCard(from[i], to[i]);
                groups += Regroup();
            }
            return groups;
        }

        public static int SortDrags()
        {
            Deal();
            int first = 0;
            for (int i = 0; i < Drags; i++)
            {
                area.MoveHandCard(from[i], to[i]);
                first += MainArea.SortHand(area.hand)[0].value;
            }
            return first;
        }
    }
}
