using System;
using System.Collections.Generic;
using System.Threading;
using MirelEngine.SocialPlatforms;
using MirelEngine.SocialPlatforms.GameCenter;

namespace MirelTests
{
    // The social-platform API called as scripts call it. Callbacks write lines into a journal;
    // numbers are not formatted (the test runtime cannot format them), only texts and booleans.
    public static class SocialProbe
    {
        static GameCenterPlatform s_Platform = new GameCenterPlatform();
        static List<string> s_Journal = new List<string>();
        static int s_RequestThread;
        static Leaderboard s_Board;
        static Leaderboard s_SecondBoard;
        static IAchievement[] s_Achievements;
        static IScore[] s_Scores;
        static IAchievementDescription[] s_Descriptions;

        static void Note(string what, bool value)
        {
            s_Journal.Add(what + " " + value + (Thread.CurrentThread.ManagedThreadId == s_RequestThread ? "" : " (other thread)"));
        }

        static void Requesting()
        {
            s_RequestThread = Thread.CurrentThread.ManagedThreadId;
        }

        public static string Journal()
        {
            string text = string.Join("\n", s_Journal.ToArray());
            s_Journal.Clear();
            return text;
        }

        public static void Authenticate()
        {
            Requesting();
            s_Platform.Authenticate(s_Platform.localUser, ok => Note("auth", ok));
        }

        public static void LoadFriends()
        {
            Requesting();
            s_Platform.LoadFriends(s_Platform.localUser, ok => Note("friends", ok));
        }

        public static void ReportScore(long score)
        {
            Requesting();
            s_Platform.ReportScore(score, "board", ok => Note("score", ok));
        }

        public static void LoadAchievements()
        {
            Requesting();
            s_Platform.LoadAchievements(list => { s_Achievements = list; Note("achievements", list != null); });
        }

        public static void LoadAchievementDescriptions()
        {
            Requesting();
            s_Platform.LoadAchievementDescriptions(list => { s_Descriptions = list; Note("descriptions", list != null); });
        }

        public static int DescriptionCount() { return s_Descriptions == null ? -1 : s_Descriptions.Length; }
        public static int DescriptionPoints(int index) { return s_Descriptions[index].points; }
        public static MirelEngine.Texture2D DescriptionImage(int index) { return ((AchievementDescription)s_Descriptions[index]).image; }
        public static string Description(int index)
        {
            IAchievementDescription d = s_Descriptions[index];
            return d.id + "|" + d.title + "|" + d.achievedDescription + "|" + d.unachievedDescription + "|" + d.hidden;
        }

        public static void LoadScores()
        {
            Requesting();
            s_Platform.LoadScores("board", list => { s_Scores = list; Note("scores", list != null); });
        }

        public static void ReportProgress(string id, double percent)
        {
            Requesting();
            s_Platform.ReportProgress(id, percent, ok => Note("progress", ok));
        }

        public static void ResetAchievements()
        {
            Requesting();
            GameCenterPlatform.ResetAllAchievements(ok => Note("reset", ok));
        }

        public static MirelEngine.Texture2D FriendImage(int index) { return ((UserProfile)((LocalPlayerProfile)s_Platform.localUser).friends[index]).image; }
        public static MirelEngine.Texture2D LocalUserImage() { return ((LocalPlayerProfile)s_Platform.localUser).image; }

        public static int AchievementCount() { return s_Achievements == null ? -1 : s_Achievements.Length; }
        public static string AchievementID(int index) { return s_Achievements[index].id; }
        public static long AchievementDateTicks(int index) { return s_Achievements[index].lastReportedDate.Ticks; }
        public static double AchievementPercent(int index) { return s_Achievements[index].percentCompleted; }
        public static int ScoreCount() { return s_Scores == null ? -1 : s_Scores.Length; }
        public static long ScoreValue(int index) { return s_Scores[index].value; }

        public static string LocalUser()
        {
            LocalPlayerProfile user = (LocalPlayerProfile)s_Platform.localUser;
            return user.authenticated + "|" + user.underage + "|" + user.userName + "|" + user.id;
        }

        public static int FriendCount()
        {
            return ((LocalPlayerProfile)s_Platform.localUser).friends.Length;
        }

        public static string Friend(int index)
        {
            IUserProfile friend = ((LocalPlayerProfile)s_Platform.localUser).friends[index];
            return friend.userName + "|" + friend.id + "|" + friend.isFriend;
        }

        // Conversions of the records the engine fills.
        public static long AchievementRecordDateTicks(int seconds)
        {
            GcAchievementData data = new GcAchievementData();
            data.m_Identifier = "a";
            data.m_LastReportedDate = seconds;
            return data.ToAchievement().lastReportedDate.Ticks;
        }

        public static string AchievementRecordFlags(int completed, int hidden, double percent)
        {
            GcAchievementData data = new GcAchievementData();
            data.m_Identifier = "a";
            data.m_Completed = completed;
            data.m_Hidden = hidden;
            data.m_PercentCompleted = percent;
            Achievement achievement = data.ToAchievement();
            return achievement.completed + "|" + achievement.hidden + "|" + (achievement.percentCompleted == percent);
        }

        public static bool ProfileRecordIsFriend(int isFriend)
        {
            GcUserProfileData data = new GcUserProfileData();
            data.userName = "n";
            data.userID = "i";
            data.isFriend = isFriend;
            UserProfile profile = data.ToUserProfile();
            return profile.isFriend && profile.state == UserState.Offline;
        }

        public static long ScoreRecordDateTicks(int seconds)
        {
            GcScoreData data = new GcScoreData();
            data.m_Date = seconds;
            return data.ToScore().date.Ticks;
        }

        // Leaderboard objects and their bridges.
        // A profile made by its default constructor, and the local user before any sign-in.
        public static MirelEngine.Texture2D DefaultProfileImage() { return new UserProfile().image; }
        public static MirelEngine.Texture2D FreshLocalPlayerImage() { return new LocalPlayerProfile().image; }

        public static string NewLeaderboardDefaults()
        {
            Leaderboard board = (Leaderboard)s_Platform.CreateLeaderboard();
            return (board.range.from == 1) + "|" + (board.range.count == 10) + "|" + board.timeScope + "|" + board.userScope + "|" +
                   (board.scores.Length == 0) + "|" + (board.GetUserFilter().Length == 0) + "|" + board.loading + "|" + (board.maxRange == 0);
        }

        public static void LoadTwoBoards()
        {
            Requesting();
            s_Board = (Leaderboard)s_Platform.CreateLeaderboard();
            s_Board.id = "first";
            s_SecondBoard = (Leaderboard)s_Platform.CreateLeaderboard();
            s_SecondBoard.id = "second";
            s_Platform.LoadScores(s_Board, ok => Note("board", ok));
            s_Platform.LoadScores(s_SecondBoard, ok => Note("board", ok));
        }

        // A leaderboard limited to two players, with a range and scope the request must not use.
        public static void LoadBoardForUsers()
        {
            Requesting();
            Leaderboard board = (Leaderboard)s_Platform.CreateLeaderboard();
            board.id = "friends";
            board.SetUserFilter(new string[] { "G:5", "G:6" });
            board.timeScope = TimeScope.Week;
            board.userScope = LeaderboardUserFilter.FriendsOnly;
            board.range = new MirelEngine.SocialPlatforms.Range(3, 4);
            s_Platform.LoadScores(board, ok => Note("board", ok));
        }

        public static void LoadUsers()
        {
            Requesting();
            s_Platform.LoadUsers(new string[] { "G:5", "G:6" }, list => Note("users " + (list.Length == 2 ? list[0].userName + "," + list[1].userName : "?"), true));
        }

        public static bool FirstBoardLoading() { return s_Platform.GetLoading(s_Board); }
        public static bool SecondBoardLoading() { return s_Platform.GetLoading(s_SecondBoard); }
        public static bool UnknownBoardLoading() { return s_Platform.GetLoading(s_Platform.CreateLeaderboard()); }
        public static string FirstBoardTitle() { return s_Board.title; }
        public static int FirstBoardScoreCount() { return s_Board.scores.Length; }
        public static long FirstBoardLocalScore() { return s_Board.localUserScore.value; }
        public static bool FirstBoardMaxRangeIs(int value) { return s_Board.maxRange == (uint)value; }

        public static bool LoadingOfANonLeaderboardRaisesInvalidCast()
        {
            try
            {
                s_Platform.LoadScores(new OtherBoard(), ok => Note("other", ok));
            }
            catch (InvalidCastException)
            {
                return true;
            }
            return false;
        }

        sealed class OtherBoard : SocialLeaderboardInterface
        {
            public string id { get { return "x"; } set { } }
            public LeaderboardUserFilter userScope { get { return LeaderboardUserFilter.Global; } set { } }
            public MirelEngine.SocialPlatforms.Range range { get { return new MirelEngine.SocialPlatforms.Range(1, 1); } set { } }
            public TimeScope timeScope { get { return TimeScope.AllTime; } set { } }
        }
    }
}
