using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The appearance screen's confirm and the server's answer on the host level's controller.
    // The request goes through the shared builder over the shared transport to the game-server
    // peer; a separator frame (BuilderProbe.SeparatorCommand) ends every case. Templates: 1 of
    // kind 50 for every variant, 5 of kind 50 for variant 2, 2 of kind 20, 3 of kind 10. The
    // player (calmness 6) wears nothing before the screen dresses it.
    public static class AppearanceRequestProbe
    {
        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        static MapLabel Template(short id, int kind, int variant)
        {
            MapLabel label = new MapLabel();
            label.id = id;
            label.kind = -1;
            label.layer = (sbyte)kind;
            label.byteC = (sbyte)variant;
            label.name = "Look " + id;
            return label;
        }

        static void Reset()
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.name = "Me";
            player.calmness = 6;
            GameSettings.Player = player;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameDataCache.ResetForTests();
            DataTemplate[] templates = new DataTemplate[6];
            templates[1] = Template(1, 50, 0);
            templates[2] = Template(2, 20, 0);
            templates[3] = Template(3, 10, 0);
            templates[5] = Template(5, 50, 2);
            GameDataCache.Templates = templates;
            AppearanceScreen.Instance = null;
        }

        // "box '<text>' mode <mode>" while the message box is the open dialog, else "no box";
        // then the current screen's class.
        static string Outcome()
        {
            MessageBox box = GameController.MessageBox;
            ScreenBase current = GameController.CurrentScreen;
            return (GameController.ActiveDialog != box ? "no box" : "box '" + box.text + "' mode " + box.mode) + " on " +
                   (current == null ? "none" : current.GetType().Name);
        }

        // One case, then the separator: "Confirm" (the shown screen's confirm command),
        // "Second" (variant 2, one step right, then the confirm), "Answer" a[0] (the shown
        // screen gets the server's -35 with that byte).
        public static string Run(string name, int[] a)
        {
            Reset();
            AppearanceScreen screen = AppearanceScreen.GetInstance();
            screen.Show();
            switch (name)
            {
                case "Confirm":
                    screen.HandleCommand(screen.MiddleCommand);
                    break;
                case "Second":
                    screen.variant = 2;
                    screen.Open();
                    screen.Step(1);
                    screen.HandleCommand(screen.MiddleCommand);
                    break;
                case "Answer":
                    GameController.ShowWaitMessage("waiting");
                    MessageDispatcher.GetInstance().HandleMessage(new NetMessage(-35, new sbyte[] { (sbyte)a[0] }));
                    break;
            }
            string result = Outcome();
            BuilderProbe.SendSeparator();
            AppearanceScreen.Instance = null;
            GameDataCache.ResetForTests();
            ControllerProbe.Reset();
            return result;
        }
    }
}
