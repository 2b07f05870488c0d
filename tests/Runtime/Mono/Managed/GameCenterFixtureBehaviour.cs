using MirelEngine;
using MirelEngine.SocialPlatforms;
using MirelEngine.SocialPlatforms.GameCenter;

namespace MirelTests
{
    // Signs in with the game service at its start and, once signed in, loads the friends and
    // reports a score; every callback is logged with the frame it arrived in ("[gc] <frame> ...",
    // frames counted by this behaviour's Update, from 1).
    public class GameCenterFixtureBehaviour : MonoBehaviour
    {
        GameCenterPlatform m_Platform = new GameCenterPlatform();
        int m_Frame;

        void Start()
        {
            Note("authenticate");
            m_Platform.Authenticate(m_Platform.localUser, ok =>
            {
                Note("auth " + ok + " " + m_Platform.localUser.userName);
                if (!ok)
                    return;
                m_Platform.LoadFriends(m_Platform.localUser, friends => Note("friends " + friends + " " + ((LocalPlayerProfile)m_Platform.localUser).friends.Length));
                m_Platform.ReportScore(7, "board", reported => Note("score " + reported));
            });
        }

        void Update()
        {
            ++m_Frame;
        }

        void Note(string what)
        {
            Debug.Log("[gc] " + m_Frame + " " + what);
        }
    }
}
