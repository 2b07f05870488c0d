using System;

namespace MirelEngine.SocialPlatforms
{
    public class Achievement : IAchievement
    {
        string m_Identifier;
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        double m_PercentCompleted;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_Identifier = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public Achievement()
            : this(Placeholders.AchievementID, 0.0)
        {
        }

        public string id { get { return m_Identifier; } set { m_Identifier = value; } }
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            string s = Placeholders.Separator;
            return string.Concat(new object[] { m_Identifier, s, m_PercentCompleted, s, m_Completed, s, m_Hidden, s, m_LastReportedDate });
        }
    }
}
