using System.Diagnostics;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour with a stand-in for the login form: at its 10th update it types the
    // player's name into the form's first field and starts the connection, as the form's login
    // command will. It logs every change of the message box ("[login] box ..."), retries once
    // after the first connect failure (as the notice's retry command will), and quits after the
    // second failure or once the server's state message has set state 9.
    public class PlayerLoginBehaviour : ScriptHost
    {
        public const string Name = "Mira";
        public const int RetryTimeoutMilliseconds = 1000;

        readonly Stopwatch sinceConnect = new Stopwatch();
        string shownBox;
        int failures;
        bool quitting;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginScreen.GetInstance().FirstFieldText = Name;
                Debug.Log("[login] starting the connection");
                sinceConnect.Start();
                GameController.StartConnection();
            }
            ReportBox();
            if (!quitting && GameSettings.GameMode == 9)
            {
                Debug.Log("[login] state 9, player " + GameSettings.Player.id + " '" + GameSettings.Player.name + "'");
                Quit();
            }
        }

        void ReportBox()
        {
            Game.Screens.MessageBox box = GameController.MessageBox;
            string now = GameController.ActiveDialog == box ? Describe(box) : "closed";
            if (now == shownBox)
                return;
            shownBox = now;
            Debug.Log("[login] box " + now + " after " + sinceConnect.ElapsedMilliseconds + " ms, " + NetTransport.GetInstance().SentBytes + " bytes sent");
            if (box.text == NetTexts.ConnectFailed || box.text == NetTexts.ConnectFailedAgain)
            {
                failures++;
                if (failures == 1)
                {
                    // The first failure waited out the game's own time-out; the retry's failure
                    // only has to be the second one, so it waits a shorter one.
                    NetTransport.ConnectTimeoutMilliseconds = RetryTimeoutMilliseconds;
                    sinceConnect.Reset();
                    sinceConnect.Start();
                    GameController.StartConnection();
                }
                else
                    Quit();
            }
        }

        void Quit()
        {
            quitting = true;
            Application.Quit();
        }

        static string Describe(Game.Screens.MessageBox box)
        {
            string text = "'" + box.text + "'";
            foreach (SoftCommand command in box.Commands)
                text += " | " + (command == null ? "none" : command.Label + "/" + command.Id + "/" + (command.Action == null ? "-" : command.Action.GetType().Name));
            return text;
        }
    }
}
