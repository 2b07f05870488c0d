using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // The map screen's request builders over a recording transport, in a game mode: the tests
    // read what the screen sent ("command(hex body)", oldest first) instead of a log line.
    public static class ScreenRequests
    {
        static RecordingTransport transport;
        static int savedMode;

        public static void Install(int mode)
        {
            savedMode = GameSettings.GameMode;
            transport = new RecordingTransport();
            GameScreen.listRequests = new ListRequests(transport);
            GameScreen.mapRequests = new MapRequests(transport);
            GameScreen.gameRequests = new GameRequests(transport);
            GameSettings.GameMode = mode;
        }

        public static void Remove()
        {
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            transport = null;
            GameSettings.GameMode = savedMode;
        }

        // A player with that id at (x, y), facing left.
        public static void PlacePlayer(int id, int x, int y)
        {
            GameCharacter player = new GameCharacter();
            player.id = id;
            player.SetPosition(x, y);
            GameSettings.Player = player;
        }

        // What was sent since the last call.
        public static string[] Sent()
        {
            if (transport == null)
                return new string[0];
            string[] sent = transport.Sent.ToArray();
            transport.Sent.Clear();
            return sent;
        }
    }
}
