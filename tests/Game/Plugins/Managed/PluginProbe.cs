using System.Collections.Generic;
using System.Threading;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The plug-in bridges against the test program's double of the entry points: the wrappers,
    // the device's SMS mode, the SMS bridge's steps, the settings' plug-in values and the
    // configured SMS.
    public static class PluginProbe
    {
        // This thread is the main thread; no SMS pending; a logical screen of 960 x 640.
        public static void Setup()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            SmsBridge.Reset();
            ScreenScaler.InitFor(960, 640);
        }

        // Every wrapper once: the answers of Unpause, CheckRotation, GetProvider, GetAgent.
        public static string[] Wrappers()
        {
            iOSPlugins.SendSms("555", "hi", 0);
            iOSPlugins.Send();
            iOSPlugins.Back();
            iOSPlugins.PurchaseItem("item", "user", "game");
            string agent = iOSPlugins.GetAgent();
            return new string[] { iOSPlugins.Unpause().ToString(), iOSPlugins.CheckRotation().ToString(), iOSPlugins.GetProvider().ToString(),
                                  agent == null ? "(null)" : agent };
        }

        // The mode on a logical screen of that size, and the generation's name.
        public static string[] DetectDevice(int width, int height)
        {
            ScreenScaler.InitFor(width, height);
            int mode = iOSPlugins.DetectDevice();
            return new string[] { mode.ToString(), iOSPlugins.GenerationName };
        }

        public static int SendSms(string text, string number)
        {
            return SmsBridge.SendSms(text, number);
        }

        public static void Pump()
        {
            SmsBridge.Pump();
        }

        // restorePending, waitingForSheet (0/1), frameCount, the slot's state.
        public static int[] State()
        {
            return new int[] { SmsBridge.restorePending ? 1 : 0, SmsBridge.waitingForSheet ? 1 : 0, SmsBridge.frameCount, SmsBridge.SlotState };
        }

        // A send from a worker thread while this thread pumps: its answer, the slot's state.
        public static int[] FromWorker(string text, string number)
        {
            int result = -2;
            Thread worker = new Thread(() => { result = SmsBridge.SendSms(text, number); });
            worker.Start();
            while (!worker.Join(1))
                SmsBridge.Pump();
            return new int[] { result, SmsBridge.SlotState };
        }

        // A first worker's send is served on a logical screen of 960 x 640 (the compose sheet,
        // mode 0), and a second worker sends before the first looks again, served on one of
        // 1024 x 768 (no SMS, -1): the two answers, then the slot's state.
        public static int[] ServedInTurn(string number)
        {
            int first = -2, second = -2;
            SlotInterleaving.SecondClaimsBeforeTheFirstLooks(SmsBridge.Slot, SmsBridge.Pump, () => { first = SmsBridge.SendSms("first", number); },
                                                            () => { second = SmsBridge.SendSms("second", number); },
                                                            () => ScreenScaler.InitFor(1024, 768));
            return new int[] { first, second, SmsBridge.SlotState };
        }

        // A new settings object: its provider id and agent.
        public static string[] Settings()
        {
            GameSettings.ResetFields();
            new GameSettings();
            return new string[] { GameSettings.ProviderId.ToString(), GameSettings.Agent == null ? "(null)" : GameSettings.Agent,
                                  GameSettings.Instance != null ? "instance" : "none" };
        }

        // The configured SMS with actions that record the outcome ("sent", "failed"), or without
        // them: then the text of the message box it showed ("box: <text>", "" when none).
        public static string SendConfigured(string text, string number, bool withActions)
        {
            List<string> outcome = new List<string>();
            if (withActions)
            {
                GameSettings.SendConfiguredSms(text, number, new Outcome(outcome, "sent"), new Outcome(outcome, "failed"));
                return string.Join(",", outcome.ToArray());
            }
            GameController.ActiveDialog = null;
            GameController.MessageBox = new MessageBox();
            GameSettings.SendConfiguredSms(text, number, null, null);
            MessageBox box = GameController.ActiveDialog as MessageBox;
            return box != null ? "box: " + box.text : "";
        }

        sealed class Outcome : IUiAction
        {
            readonly List<string> outcomes;
            readonly string name;

            public Outcome(List<string> outcomes, string name)
            {
                this.outcomes = outcomes;
                this.name = name;
            }

            public void Run()
            {
                outcomes.Add(name);
            }
        }
    }
}
