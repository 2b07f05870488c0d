using System.Threading;
using Game.Foundation;
using Game.Net;
using MirelEngine;

namespace GameTests
{
    // The game's transport in the real player: connects to the configured server (the player's
    // -server option), queues two requests before the key has come, hands one received item a
    // frame to its listener (as the game's update hook does) and logs each outcome. The message
    // QuitCommand, a failed or a lost connection end the run; quitting disconnects.
    public class PlayerNetBehaviour : MonoBehaviour, NetListener
    {
        // The two requests: command and one int each.
        public const sbyte FirstCommand = 21, SecondCommand = 22;
        public const sbyte QuitCommand = 31;

        sealed class Request : RequestBase
        {
        }

        NetTransport transport;

        void Start()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            GameSettings.ApplyServerOption();
            transport = NetTransport.GetInstance();
            transport.SetListener(this);
            Debug.Log("[net] connecting to " + GameSettings.FixedHost + ":" + GameSettings.FixedPort);
            transport.Connect(GameSettings.FixedHost, GameSettings.FixedPort);
            Queue(FirstCommand, 1);
            Queue(SecondCommand, 2);
        }

        static void Queue(sbyte command, int value)
        {
            Request request = new Request();
            request.Begin(command);
            request.WriteInt(value);
            request.Send();
        }

        void Update()
        {
            transport.ProcessQueuedMessage();
        }

        void OnApplicationQuit()
        {
            transport.Disconnect();
            Debug.Log("[net] disconnected");
        }

        public void OnConnected()
        {
            Debug.Log("[net] connected");
        }

        public void OnMessage(NetMessage message)
        {
            Debug.Log("[net] message " + message.Command);
            if (message.Command == QuitCommand)
                Application.Quit();
        }

        public void OnConnectFailed()
        {
            Debug.Log("[net] connect failed");
            Application.Quit();
        }

        public void OnConnectionLost()
        {
            Debug.Log("[net] connection lost");
            Application.Quit();
        }
    }
}
