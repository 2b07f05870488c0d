using System.Threading;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The request builders in the real player, in the game's behaviour's place: connects the
    // shared transport to the configured server (the player's -server option) and sends one
    // request of each builder class through their shared instances: the map request -46 (items
    // 1, 2, 3, value 7), the item request 65 (0x01020304, 5, 0x0607) and the map entry request 50
    // (21, 0) from the saved position (0x1234, 5). It hands one received item a frame to itself
    // and quits on the message QuitCommand (or a failed or lost connection); quitting
    // disconnects.
    public class PlayerBuilderBehaviour : MonoBehaviour, NetListener
    {
        public const sbyte QuitCommand = 31;

        NetTransport transport;

        void Start()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            GameSettings.ApplyServerOption();
            // The map entry request shows the loading box.
            GameController.MessageBox = new MessageBox();
            World.savedX = 0x1234;
            World.savedY = 5;
            transport = NetTransport.GetInstance();
            transport.SetListener(this);
            Debug.Log("[builders] connecting to " + GameSettings.FixedHost + ":" + GameSettings.FixedPort);
            transport.Connect(GameSettings.FixedHost, GameSettings.FixedPort);
            MapRequests.GetInstance().SendCmdM46(new short[] { 1, 2, 3 }, 7);
            ItemRequests.GetInstance().SendCmd65(0x01020304, 5, 0x0607);
            ListRequests.GetInstance().SendCmd50(21, 0);
            Debug.Log("[builders] three requests queued");
        }

        void Update()
        {
            transport.ProcessQueuedMessage();
        }

        void OnApplicationQuit()
        {
            transport.Disconnect();
            Debug.Log("[builders] disconnected");
        }

        public void OnConnected()
        {
            Debug.Log("[builders] connected");
        }

        public void OnMessage(NetMessage message)
        {
            Debug.Log("[builders] message " + message.Command);
            if (message.Command == QuitCommand)
                Application.Quit();
        }

        public void OnConnectFailed()
        {
            Debug.Log("[builders] connect failed");
            Application.Quit();
        }

        public void OnConnectionLost()
        {
            Debug.Log("[builders] connection lost");
            Application.Quit();
        }
    }
}
