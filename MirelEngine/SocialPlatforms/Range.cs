namespace MirelEngine.SocialPlatforms
{
    // Ranks of a leaderboard query: the first (1-based) and how many.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
