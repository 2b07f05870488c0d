namespace MirelEngine.SocialPlatforms
{
    // The fixed texts of objects not filled by the game service yet.
    internal static class Placeholders
    {
        // Identifier of a profile not filled yet (also the user of a fresh score).
        public const string UserID = "0";
        public const string UserName = "Uninitialized";
        public const string AchievementID = "unknown";
        public const string LeaderboardID = "unnamed";
        public const string Separator = " - ";
    }
}
