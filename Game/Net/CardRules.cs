namespace Game.Net
{
    // The card game's rules over arrays of card values (rank times 4 plus suit, compared as signed
    // bytes: a higher value is a higher rank, or the higher suit of one rank): sorting, naming the
    // combination a set of cards makes, and whether one combination may be played on another.
    public static class CardRules
    {
        public const sbyte None = -1;
        public const sbyte Single = 0;
        public const sbyte Run = 1;
        public const sbyte Pair = 2;
        public const sbyte Triple = 3;
        public const sbyte ThreePairs = 4;
        public const sbyte FourPairs = 5;
        public const sbyte FourOfAKind = 6;
        public const sbyte TwoPairs = 7;
        public const int TopRank = 12;

        static int Rank(sbyte card) { return card / 4; }

        // Ascending by value, in place.
        public static void SortCards(sbyte[] cards)
        {
            for (int i = 0; i < cards.Length - 1; i++)
                for (int j = i + 1; j < cards.Length; j++)
                    if (cards[j] < cards[i])
                    {
                        sbyte swap = cards[i];
                        cards[i] = cards[j];
                        cards[j] = swap;
                    }
        }

        static bool SameRanks(sbyte[] cards)
        {
            for (int i = 1; i < cards.Length; i++)
                if (Rank(cards[i]) != Rank(cards[0]))
                    return false;
            return true;
        }

        // Cards 0-1, 2-3, ... each share a rank, each pair one rank above the one before.
        static bool ConsecutivePairs(sbyte[] cards, int pairs)
        {
            if (cards.Length != pairs * 2)
                return false;
            for (int p = 0; p < pairs; p++)
            {
                if (Rank(cards[2 * p]) != Rank(cards[2 * p + 1]))
                    return false;
                if (p > 0 && Rank(cards[2 * p]) != Rank(cards[2 * p - 2]) + 1)
                    return false;
            }
            return true;
        }

        static bool IsRun(sbyte[] cards)
        {
            if (cards.Length < 3 || Rank(cards[cards.Length - 1]) == TopRank)
                return false;
            for (int i = 1; i < cards.Length; i++)
                if (Rank(cards[i]) != Rank(cards[i - 1]) + 1)
                    return false;
            return true;
        }

        // The kind of a sorted set of cards; the first that holds in this order.
        public static sbyte ClassifyCombination(sbyte[] cards)
        {
            int n = cards.Length;
            if (n == 1)
                return Single;
            if (n == 2 && SameRanks(cards))
                return Pair;
            if (n == 3 && SameRanks(cards))
                return Triple;
            if (ConsecutivePairs(cards, 3))
                return ThreePairs;
            if (ConsecutivePairs(cards, 4))
                return FourPairs;
            if (n == 4 && SameRanks(cards))
                return FourOfAKind;
            if (IsRun(cards))
                return Run;
            if (ConsecutivePairs(cards, 2) && Rank(cards[1]) != TopRank && Rank(cards[2]) != TopRank && Rank(cards[3]) != TopRank)
                return TwoPairs;
            return None;
        }

        // Whether `played` (of playedKind) may go on `table` (of tableKind), both sorted.
        public static bool CompareCombinations(sbyte[] played, sbyte playedKind, sbyte[] table, sbyte tableKind)
        {
            switch (tableKind)
            {
            case None:
                return playedKind != None;
            case Single:
                return playedKind == Single && played[0] > table[0] || Rank(table[0]) == TopRank && playedKind == FourOfAKind;
            case Run:
                return playedKind == Run && played.Length == table.Length && played[played.Length - 1] > table[table.Length - 1];
            case Pair:
                return playedKind == Pair && played[1] > table[1] || Rank(table[1]) == TopRank && playedKind == FourPairs;
            case Triple:
                return playedKind == Triple && played[2] > table[2];
            case ThreePairs:
                return playedKind == ThreePairs && played[5] > table[5];
            case FourPairs:
                return playedKind == FourPairs && played[7] > table[7];
            case FourOfAKind:
                return playedKind == FourOfAKind && played[3] > table[3];
            case TwoPairs:
                return playedKind == TwoPairs && played[3] > table[3];
            default:
                return false;
            }
        }
    }
}
