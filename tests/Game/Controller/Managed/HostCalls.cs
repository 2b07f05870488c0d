using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // What the host's start hook left, its second call, the settings record and the notice
    // table it loads, the update hook's steps and a race for a request slot, the pause and quit
    // hooks, and the on-screen keyboard requests.
    public static class HostCalls
    {
        // Started, display scale, surface, controller, instance is the level's behaviour, target
        // frame rate, running in background, the controller's instance, the settings, the sound
        // table's entries, the notice screen.
        public static int[] StartState()
        {
            ScriptHost host = ScriptHost.Instance;
            return new int[] {
                ScriptHost.Started ? 1 : 0, ScriptHost.DisplayScale, ScriptHost.Surface != null ? 1 : 0, ScriptHost.Controller != null ? 1 : 0,
                host is HostProbe ? 1 : 0, Application.targetFrameRate, Application.runInBackground ? 1 : 0,
                GameController.Instance == ScriptHost.Controller ? 1 : 0,
                ScriptHost.Settings != null && GameSettings.Instance == ScriptHost.Settings ? 1 : 0,
                SoundBank.Sounds != null ? SoundBank.Sounds.Count : 0, NoticeScreen.Exists ? 1 : 0,
                ScreenBase.softBarSize, ScreenBase.softButtonWidth, GameController.SlotEntries[2].X, GameController.TitleAnchor.X,
            };
        }

        // After the start: the kind of each start-up font (-1 when missing), kinds 0 to 11, 15
        // and 16; then whether the published layout heights are those fonts' line heights.
        public static int[] StartFonts()
        {
            Game.Screens.UiFont[] fonts = {
                GameController.Font0, GameController.Font1, GameController.Font2, GameController.Font3, GameController.Font4,
                GameController.Font5, GameController.Font6, GameController.Font7, GameController.Font8, GameController.Font9,
                GameController.Font10, GameController.Font11, GameController.Font15, GameController.Font16,
            };
            List<int> kinds = new List<int>();
            foreach (Game.Screens.UiFont font in fonts)
                kinds.Add(font != null && font.font != null ? font.font.fontCode : -1);
            kinds.Add(ScreenBase.headerHeight == GameController.Font0.LineHeight() + 6 ? 1 : 0);
            kinds.Add(UiComponent.FontHeight1 == GameController.Font1.LineHeight() && UiComponent.FontHeight3 == GameController.Font3.LineHeight() &&
                      UiComponent.FontHeight5 == GameController.Font5.LineHeight() && UiComponent.FontHeight8 == GameController.Font8.LineHeight() ? 1 : 0);
            return kinds.ToArray();
        }

        public static string MainThreadName() { return ScriptHost.MainThreadName; }

        // The start hook again: whether the controller and the surface are still the same.
        public static int[] StartAgain()
        {
            GameController controller = ScriptHost.Controller;
            DrawSurface surface = ScriptHost.Surface;
            ScriptHost.Instance.Start();
            return new int[] { controller == ScriptHost.Controller ? 1 : 0, surface == ScriptHost.Surface ? 1 : 0 };
        }

        // The settings record as hexadecimal text ("-" none), loaded over the defaults: stored
        // option flags 1, 2 (the fixed server) and 3.
        public static int[] LoadSettings(string record)
        {
            GameSettings.ResetFields();
            if (record == "-")
                PlayerPrefs.DeleteKey(ScriptHost.SettingsRecordKey);
            else
                PlayerPrefs.SetString(ScriptHost.SettingsRecordKey, record);
            ScriptHost.LoadSettings();
            PlayerPrefs.DeleteKey(ScriptHost.SettingsRecordKey);
            return new int[] { GameSettings.StoredOption1 ? 1 : 0, GameSettings.UseFixedServer ? 1 : 0, GameSettings.StoredOption3 ? 1 : 0 };
        }

        // The notice screen's table after LoadTable over the table {9} and a record as
        // hexadecimal text ("-" none).
        public static int[] LoadNoticeTable(string record)
        {
            NoticeScreen screen = NoticeScreen.GetInstance();
            screen.Table = new sbyte[] { 9 };
            if (record == "-")
                PlayerPrefs.DeleteKey(NoticeScreen.TableRecordKey);
            else
                PlayerPrefs.SetString(NoticeScreen.TableRecordKey, record);
            screen.LoadTable();
            PlayerPrefs.DeleteKey(NoticeScreen.TableRecordKey);
            int[] table = new int[screen.Table.Length];
            for (int i = 0; i < table.Length; i++)
                table[i] = screen.Table[i];
            return table;
        }

        // The update hook's steps as "Class.Method", in their order.
        public static string[] UpdateSteps()
        {
            List<string> names = new List<string>();
            foreach (Action step in ScriptHost.UpdateSteps)
                names.Add(step.Method.DeclaringType.Name + "." + step.Method.Name);
            return names.ToArray();
        }

        // Two other threads load one record: the first claims the store's slot, the second
        // asks while the first waits (it is refused), then one update hook serves the first.
        // Their results ("null" or the record's length), the slot state after the update, and
        // the updates the hook counted.
        public static string[] SlotRace()
        {
            const string key = "SlotRaceRecord";
            LocalStore.Save(key, new sbyte[] { 1, 2, 3 });
            sbyte[] first = null, second = new sbyte[0];
            Thread firstThread = new Thread(() => first = LocalStore.Load(key));
            firstThread.Start();
            Stopwatch waited = Stopwatch.StartNew();
            while (LocalStore.SlotState != LocalStore.KindLoad && waited.ElapsedMilliseconds < 10000)
                Thread.Yield();
            int claimed = LocalStore.SlotState;
            Thread secondThread = new Thread(() => second = LocalStore.Load(key));
            secondThread.Start();
            secondThread.Join();
            int updates = ScriptHost.Instance.updateCount;
            ScriptHost.Instance.Update();
            firstThread.Join();
            PlayerPrefs.DeleteKey(key);
            return new string[] { "claimed " + claimed, "first " + Length(first), "second " + Length(second),
                                  "state " + LocalStore.SlotState, "updates " + (ScriptHost.Instance.updateCount - updates) };
        }

        static string Length(sbyte[] bytes)
        {
            return bytes == null ? "null" : bytes.Length.ToString();
        }

        // The pause hook with a current screen or not and the message box up or not.
        public static void Pause(bool paused, bool withScreen, bool boxShowing)
        {
            ScreenBase screen = GameController.CurrentScreen;
            UiComponent dialog = GameController.ActiveDialog;
            GameController.CurrentScreen = withScreen ? new ScreenBase() : null;
            GameController.ActiveDialog = boxShowing ? GameController.MessageBox : null;
            // The map screen's reset reports itself among the stand-ins' lines.
            GameScreen.Observer = (what, values) => ObservedValues.Call(what, values);
            // So does the message box (the server list's logging-in box).
            MessageBox.Observer = line => ObservedValues.Call(line);
            ScriptHost.Instance.OnApplicationPause(paused);
            GameScreen.Observer = null;
            MessageBox.Observer = null;
            GameController.CurrentScreen = screen;
            GameController.ActiveDialog = dialog;
        }

        public static void Quit()
        {
            ScriptHost.Instance.OnApplicationQuit();
        }

        public static int KeyMapCount() { return KeyMap.Count; }

        class Listener : ITextEntryListener
        {
            public string heard = "(nothing)";
            public void OnTextEntered(string text) { heard = text; }
        }

        static Listener listener;

        public static void OpenKeyboard(int mode, bool withListener)
        {
            listener = withListener ? new Listener() : null;
            KeyboardInput.Open("Name", mode, "", listener);
        }

        // After a poll: what the listener heard, whether the keyboard is forgotten, the
        // keyboard's text as the poll left it.
        public static string[] PollKeyboard()
        {
            TouchScreenKeyboard keyboard = KeyboardInput.Keyboard;
            KeyboardInput.Poll();
            return new string[] { listener != null ? listener.heard : "(no listener)", KeyboardInput.Keyboard == null ? "forgotten" : "kept", keyboard != null ? keyboard.text : "(none)" };
        }
    }
}
