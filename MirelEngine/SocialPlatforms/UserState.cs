namespace MirelEngine.SocialPlatforms
{
    // Presence of a player's profile.
    public enum UserState { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3, Playing = 4 }
}
