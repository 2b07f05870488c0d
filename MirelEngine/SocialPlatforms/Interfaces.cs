using System;

namespace MirelEngine.SocialPlatforms
{
    public interface IAchievement
    {
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface SocialLeaderboardInterface
    {
        string id { get; set; }
        LeaderboardUserFilter userScope { get; set; }
        Range range { get; set; }
        TimeScope timeScope { get; set; }
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        UserState state { get; }
    }

    public interface SocialLocalUserInterface : IUserProfile
    {
        bool authenticated { get; }
    }

    public interface IScore
    {
        string leaderboardID { get; set; }
        long value { get; set; }
    }

    public interface SocialPlatformInterface
    {
        SocialLocalUserInterface localUser { get; }
        void Authenticate(SocialLocalUserInterface user, Action<bool> callback);
        void LoadFriends(SocialLocalUserInterface user, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void ReportProgress(string id, double progress, Action<bool> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        void LoadScores(SocialLeaderboardInterface board, Action<bool> callback);
        bool GetLoading(SocialLeaderboardInterface board);
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        SocialLeaderboardInterface CreateLeaderboard();
        IAchievement CreateAchievement();
    }
}
