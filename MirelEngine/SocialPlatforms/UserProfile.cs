namespace MirelEngine.SocialPlatforms
{
    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected UserState m_State;

        // A profile not yet filled from the game service: placeholder name and identifier, and a
        // blank 32 x 32 image of its own until the service sends the player's picture.
        public UserProfile()
        {
            m_UserName = Placeholders.UserName;
            m_ID = Placeholders.UserID;
            m_IsFriend = false;
            m_State = UserState.Offline;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, UserState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public UserState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        public override string ToString()
        {
            string s = Placeholders.Separator;
            return string.Concat(new object[] { m_ID, s, m_UserName, s, m_IsFriend, s, m_State });
        }
    }
}
