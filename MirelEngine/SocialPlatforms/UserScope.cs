namespace MirelEngine.SocialPlatforms
{
    // Which players a leaderboard query covers.
    public enum LeaderboardUserFilter { Global = 0, FriendsOnly = 1 }
}
