using System;

namespace MirelEngine.SocialPlatforms
{
    public class Score : IScore
    {
        string m_FormattedValue;
        string m_UserID;
        string m_LeaderboardID;
        DateTime m_Date;
        int m_Rank;
        long m_Value;

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, Placeholders.UserID, DateTime.Now, "", -1)
        {
        }

        public string leaderboardID { get { return m_LeaderboardID; } set { m_LeaderboardID = value; } }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public string userID { get { return m_UserID; } }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return string.Concat(new object[] { "Rank: '", m_Rank, "' Value: '", m_Value, "' Category: '", m_LeaderboardID, "' PlayerID: '", m_UserID, "' Date: '", m_Date });
        }
    }
}
