using Game.Areas;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.Foundation
{
    // The controller's connection start: the server chosen from the settings, the connect, and
    // the login sequence queued behind the key exchange.
    public partial class GameController
    {
        // The channel text of the last login: a fixed text, the provider id, a separator and the agent.
        public static string LoginText = "";
        // Set while the tutorial runs; entering map 57 then starts the guide.
        public static bool TutorialFlag;
        // A guide is to be started by the next opening of the world map (WorldMapScreen.Open).
        public static bool TutorialPending;

        // Nothing while a connection is being opened or is open. Requests still queued from an
        // earlier attempt are dropped. The server: the fixed one when
        // configured, else the settings' tables at [channel][selected group][selected server]
        // (the channel is the options table's first value; outside the tables, the first entry).
        public static void StartConnection()
        {
            NetTransport transport = NetTransport.GetInstance();
            if (transport.IsConnected())
                return;
            string host;
            int port;
            if (GameSettings.UseFixedServer)
            {
                host = GameSettings.FixedHost;
                port = GameSettings.FixedPort;
                GameSettings.ServerLabel = GameSettings.FixedTexts[0];
            }
            else
            {
                sbyte[] table = NoticeScreen.GetInstance().Table;
                int channel = table.Length > 0 ? table[0] : 0;
                int group = ServerSelectScreen.selectedGroup, server = ServerSelectScreen.selectedIndex;
                if (!InTables(channel, group, server))
                {
                    Debug.LogWarning("Server choice " + channel + "/" + group + "/" + server + " is outside the server tables; the first server is used");
                    channel = group = server = 0;
                }
                host = GameSettings.ServerHosts[channel][group][server];
                port = GameSettings.ServerPorts[channel][group][server];
                string[] texts = GameSettings.ServerTexts.Length > channel && GameSettings.ServerTexts[channel].Length > group ? GameSettings.ServerTexts[channel][group] : null;
                GameSettings.ServerLabel = group > 0 && texts != null && texts.Length > server + 1 ? texts[server + 1] : GameSettings.FixedTexts[0];
            }
            Debug.Log("Game server '" + GameSettings.ServerLabel + "' at " + host + ":" + port);
            // The world map's banner names the server the player plays on.
            WorldMapScreen.titleText = GameSettings.ServerLabel ?? "";
            // What is still queued was meant for an attempt that never logged in (a failed
            // connect keeps its unsent requests): the new connection starts with its own login
            // sequence, not with a stale one before it.
            int stale = transport.SendQueueCount;
            if (stale > 0)
            {
                transport.SendQueue.Clear();
                Debug.LogWarning("Dropped " + stale + " requests queued for an earlier connection attempt");
            }
            transport.Connect(host, port);
            GameRequests.GetInstance().SendLoginSequence();
        }

        static bool InTables(int channel, int group, int server)
        {
            string[][][] hosts = GameSettings.ServerHosts;
            int[][][] ports = GameSettings.ServerPorts;
            return channel >= 0 && group >= 0 && server >= 0 && channel < hosts.Length && channel < ports.Length &&
                   group < hosts[channel].Length && group < ports[channel].Length &&
                   server < hosts[channel][group].Length && server < ports[channel][group].Length;
        }
    }
}
