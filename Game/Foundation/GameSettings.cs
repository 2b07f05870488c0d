using System;
using System.Runtime.InteropServices;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The game's configuration and a few process-wide objects: the server to connect to (a fixed
    // server, or tables of server groups), the channel values from the app bundle, the game
    // mode, the player's character and the shared layout box. Also sends a configured SMS and
    // opens web links.
    public class GameSettings
    {
        // The game server endpoint: the port the protocol names, on this machine unless the
        // player's command line says otherwise.
        public const string DefaultHost = "127.0.0.1";
        public const int DefaultPort = 19128;
        // A recipient number holding this text is cut to its first 6 characters.
        public const string NumberMarker = "#";

        public static string ServerLabel;
        public static bool UseFixedServer;
        public static bool StoredOption3;
        public static bool StoredOption1;
        public static string FixedHost;
        public static int FixedPort;
        public static string[] FixedTexts;
        // [channel][group][server]
        public static string[][][] ServerHosts;
        public static int[][][] ServerPorts;
        // [channel][group] -> texts; the text at the selected server + 1 goes to the loading
        // screen.
        public static string[][][] ServerTexts;
        public static string[][] FixedTextPairs;
        public static int GameMode;
        public static sbyte ProviderId;
        public static string Agent;
        public static sbyte DeviceVariant;
        public static GameSettings Instance;
        public static GameCharacter Player;
        // The player's seven stat bytes as the server last sent them (-22).
        public static SevenByteRecord PlayerStats = new SevenByteRecord();
        public static SevenByteRecord LayoutBox;
        // The player's lists (ItemEntry each) from the last -47 reply; null before one.
        public static ObjectList ListReply;
        public static int PendingTargetId;
        // A settings flag the world map's set-up clears.
        public static sbyte WorldMapFlag;

        static GameSettings()
        {
            ResetFields();
        }

        // Reads the bundle's provider and agent through the plug-in and logs them.
        public GameSettings()
        {
            Instance = this;
            ProviderId = (sbyte)iOSPlugins.GetProvider();
            if (ProviderId != 0)
                DeviceVariant = 0;
            Agent = iOSPlugins.GetAgent();
            Debug.Log("Provider " + ProviderId + ", agent " + Agent);
            ApplyServerOption();
        }

        // The player's -server option ("HOST:PORT", "" for none), read through its native entry.
        [DllImport("__Internal")] static extern IntPtr _playerServer();

        // When the player was given -server, that endpoint becomes the one configured server.
        public static void ApplyServerOption()
        {
            string endpoint;
            try
            {
                IntPtr text = _playerServer();
                endpoint = text == IntPtr.Zero ? "" : Marshal.PtrToStringAnsi(text);
            }
            catch (EntryPointNotFoundException)
            {
                return;   // a host without the player's entries (the tests' own runtime)
            }
            if (endpoint.Length > 0 && !SetServer(endpoint))
                Debug.LogError("The server option '" + endpoint + "' is not HOST:PORT; the game keeps " + FixedHost + ":" + FixedPort);
        }

        // "HOST:PORT" (a port of 1 to 65535) as the fixed server and the tables' only server;
        // false, nothing changed, for anything else.
        public static bool SetServer(string endpoint)
        {
            int colon = endpoint == null ? -1 : endpoint.LastIndexOf(':');
            int port;
            if (colon <= 0 || !int.TryParse(endpoint.Substring(colon + 1), out port) || port < 1 || port > 65535)
                return false;
            string host = endpoint.Substring(0, colon);
            FixedHost = host;
            FixedPort = port;
            ServerHosts = new string[][][] { new string[][] { new string[] { host } } };
            ServerPorts = new int[][][] { new int[][] { new int[] { port } } };
            Debug.Log("Game server endpoint: " + host + ":" + port);
            return true;
        }

        // Every field at its initial value, with one channel of one group of one server.
        internal static void ResetFields()
        {
            ServerLabel = "Server";
            UseFixedServer = false;
            StoredOption3 = false;
            StoredOption1 = false;
            FixedHost = DefaultHost;
            FixedPort = DefaultPort;
            FixedTexts = new string[] { "Game server", "Connecting" };
            ServerHosts = new string[][][] { new string[][] { new string[] { DefaultHost } } };
            ServerPorts = new int[][][] { new int[][] { new int[] { DefaultPort } } };
            ServerTexts = new string[][][] { new string[][] { new string[] { "Servers", "Game server" } } };
            FixedTextPairs = new string[][] { new string[] { "Name", "Password" }, new string[] { "Number", "Message" } };
            GameMode = 8;
            ProviderId = 0;
            Agent = "Agent";
            DeviceVariant = 0;
            Instance = null;
            Player = new GameCharacter();
            LayoutBox = new SevenByteRecord();
            ListReply = null;
            PendingTargetId = 0;
            WorldMapFlag = 0;
        }

        // Sends the text through the SMS bridge; -1 is a failure. Without an action for the
        // outcome the controller's message box shows the matching text.
        public static void SendConfiguredSms(string text, string number, IUiAction onSent, IUiAction onFailed)
        {
            if (number != null && number.IndexOf(NumberMarker, StringComparison.Ordinal) >= 0 && number.Length > 6)
                number = number.Substring(0, 6);
            int result = SmsBridge.SendSms(text, number);
            if (result == -1)
            {
                if (onFailed != null)
                    onFailed.Run();
                else
                    GameController.ShowMessage(GameTexts.SmsFailedText);
            }
            else if (onSent != null)
                onSent.Run();
            else
                GameController.ShowMessage(GameTexts.SmsSentText);
        }

        // Only web addresses (http and https) are opened: the address comes from server data,
        // which must not choose what the desktop opens.
        public static void OpenUrl(string url)
        {
            if (url == null || !(url.StartsWith("http://", StringComparison.OrdinalIgnoreCase) ||
                                 url.StartsWith("https://", StringComparison.OrdinalIgnoreCase)))
            {
                Debug.LogWarning("Link refused: only http and https addresses are opened (" + url + ")");
                return;
            }
            Application.OpenURL(url);
        }
    }
}
