namespace MirelEngine.SocialPlatforms
{
    // Time window of a leaderboard query; the values go to the game service unchanged.
    public enum TimeScope { Today = 0, Week = 1, AllTime = 2 }
}
