using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // Cases of the controller on the host level's controller (ScriptHost.Start made it), each
    // from a known state (Reset), returned whole for the native tests' tables.
    public static class ControllerProbe
    {
        public static RecordingScreen Screen;
        static IUiPainter hostPainter;

        // The recording screen current, nothing else shown, no pointer, key, notice, floating
        // text or queued item, no transition, zoom 1 at rest, an empty trace.
        public static void Reset()
        {
            if (hostPainter == null)
                hostPainter = GameController.Painter;
            GameController.Painter = hostPainter;
            Screen = new RecordingScreen("screen");
            GameController.CurrentScreen = Screen;
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            GameController.Guide = null;
            ScrollListScreen.Forget();
            GameController.PopupMenu.OpenFlag = 0;
            GameController.PopupMenu.SlidingFlag = 0;
            Array.Clear(GameController.KeyPressed, 0, GameController.KeySlotCount);
            Array.Clear(GameController.KeyHeld, 0, GameController.KeySlotCount);
            Array.Clear(GameController.KeyReleased, 0, GameController.KeySlotCount);
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
            GameController.PointerHeld = false;
            GameController.FloatingTexts.Clear();
            GameController.NoticeList.Clear();
            GameController.NoticeBarHeight = 0;
            GameController.TransitionState = -1;
            GameController.ActionQueue.Clear();
            UiComponent.Zoom = 1.0f;
            GameController.PinchActive = false;
            GameController.ZoomDirection = 1;
            UiComponent.LeftKeyState = UiComponent.MiddleKeyState = UiComponent.RightKeyState = 0;
            RecordingScreen.Trace.Clear();
        }

        public static string[] Trace() { return RecordingScreen.Trace.ToArray(); }

        public static void Update(int frames)
        {
            for (int i = 0; i < frames; i++)
                ScriptHost.Controller.Update();
        }

        // "held a b", "pressed a b", "released a b": the slots set in each array.
        static void AddSlots(List<string> into)
        {
            into.Add("held" + Slots(GameController.KeyHeld));
            into.Add("pressed" + Slots(GameController.KeyPressed));
            into.Add("released" + Slots(GameController.KeyReleased));
        }

        static string Slots(bool[] flags)
        {
            string text = "";
            for (int i = 0; i < flags.Length; i++)
                if (flags[i])
                    text += " " + i;
            return text;
        }

        // The calls a key press makes with the receivers shown ("overlay": an overlay panel over
        // a dialog; "dialog"; "popup": the slide-in menu open; "screen"), then the slots.
        public static string[] RouteKey(string shown, int code)
        {
            Reset();
            if (shown == "overlay")
                GameController.OverlayPanel = new RecordingScreen("overlay");
            if (shown == "overlay" || shown == "dialog")
                GameController.ActiveDialog = new RecordingScreen("dialog");
            if (shown == "popup")
                GameController.PopupMenu.OpenFlag = 1;
            GameController.OnKeyPressed(code);
            List<string> result = new List<string>(RecordingScreen.Trace);
            AddSlots(result);
            return result.ToArray();
        }

        // The slots after the press, then after the release, then after ClearKeyPressed.
        public static string[] PressAndRelease(int code)
        {
            Reset();
            List<string> result = new List<string>();
            GameController.OnKeyPressed(code);
            AddSlots(result);
            GameController.OnKeyReleased(code);
            AddSlots(result);
            GameController.ClearKeyPressed();
            AddSlots(result);
            return result.ToArray();
        }

        public static bool HitTest(int pointerX, int pointerY, int x, int y, int w, int h)
        {
            GameController.PointerX = pointerX;
            GameController.PointerY = pointerY;
            return GameController.HitTest(x, y, w, h);
        }

        public static string[] Format(int n, int a, int b)
        {
            return new string[] { GameController.FormatNumber(n), GameController.FormatAmounts(a, b), GameTexts.GroupSeparator, GameTexts.AmountSeparator };
        }

        // The bar's height after each update: with a notice for `frames` updates, then without.
        public static int[] NoticeBar(int frames)
        {
            Reset();
            GameController.AddNotice("A notice of the server");
            List<int> heights = new List<int>();
            for (int i = 0; i < frames; i++)
            {
                Update(1);
                heights.Add(GameController.NoticeBarHeight);
            }
            GameController.NoticeList.Clear();
            for (int i = 0; i < frames; i++)
            {
                Update(1);
                heights.Add(GameController.NoticeBarHeight);
            }
            heights.Add(GameController.Font9.LineHeight() + 2);
            return heights.ToArray();
        }

        // What choosing a command runs with an action, a listener and a dialog or not, through
        // SoftCommand.Execute and then through the screen's HandleCommand.
        public static string[] Choose(bool action, bool listener, bool dialog)
        {
            Reset();
            if (dialog)
                GameController.ActiveDialog = new RecordingScreen("dialog");
            SoftCommand command = new SoftCommand("Go", (sbyte)3, (sbyte)9, listener ? new RecordingScreen("listener") : null);
            if (action)
                command.Action = new RecordingAction("action");
            command.Execute();
            RecordingScreen.Trace.Add("--");
            Screen.HandleCommand(command);
            return RecordingScreen.Trace.ToArray();
        }

        // OptionA and OptionB of a command of each constructor.
        public static int[] NewCommandOptions()
        {
            IUiAction action = new RecordingAction("a");
            UiComponent listener = new RecordingScreen("l");
            SoftCommand[] made = {
                new SoftCommand(), new SoftCommand("l", action), SoftCommand.CreateWithId("l", 1), SoftCommand.CreateWithListener("l", 1, listener),
                new SoftCommand("l", 1, 2, listener), new SoftCommand("l", action, 5, 6), SoftCommand.CreateWithOptions("l", 1, 7, 8),
            };
            List<int> options = new List<int>();
            foreach (SoftCommand command in made)
            {
                options.Add(command.OptionA);
                options.Add(command.OptionB);
            }
            return options.ToArray();
        }

        // A press recorded on one soft key and a release reported over another (or the same):
        // what ran, then the three key states and the pointer flags after the release.
        public static string[] SoftKeys(int pressed, int released)
        {
            Reset();
            ProbePainter painter = new ProbePainter();
            painter.pressed = pressed;
            painter.released = released;
            GameController.Painter = painter;
            // The base input step, as a dialog without an input step of its own has it.
            UiComponent keys = new UiComponent();
            keys.LeftCommand = new SoftCommand("left", new RecordingAction("left"));
            keys.MiddleCommand = new SoftCommand("middle", new RecordingAction("middle"));
            keys.RightCommand = new SoftCommand("right", new RecordingAction("right"));
            GameController.PointerPressed = true;
            keys.ProcessInput();
            GameController.PointerPressed = false;
            GameController.PointerReleased = true;
            keys.ProcessInput();
            List<string> result = new List<string>();
            foreach (string line in RecordingScreen.Trace)
                if (line != "screen.ProcessInput")
                    result.Add(line);
            result.Add("states " + UiComponent.LeftKeyState + " " + UiComponent.MiddleKeyState + " " + UiComponent.RightKeyState);
            GameController.Painter = hostPainter;
            return result.ToArray();
        }

        // The pointer flags after ExecuteCommand(null) with both set.
        public static int[] ExecuteNull()
        {
            Reset();
            GameController.PointerPressed = true;
            GameController.PointerReleased = true;
            Screen.ExecuteCommand(null);
            return PointerFlags();
        }

        // Each command's way ("action", "listener", "dialog", "screen") through ExecuteCommand:
        // whether effect 7 played (its entry's play time set, the fade-in asked for).
        public static int[] CommandEffect(string way)
        {
            Reset();
            SoundBank.MusicFadeIn = false;
            SoundEntry effect = (SoundEntry)SoundBank.Sounds[7];
            effect.lastPlayTime = -1;
            SoftCommand command = new SoftCommand("Go", (sbyte)3);
            if (way == "action")
                command.Action = new RecordingAction("action");
            else if (way == "listener")
                command.Listener = new RecordingScreen("listener");
            else if (way == "dialog")
                GameController.ActiveDialog = new RecordingScreen("dialog");
            Screen.ExecuteCommand(way == "none" ? null : command);
            int[] result = { effect.lastPlayTime != -1 ? 1 : 0, SoundBank.MusicFadeIn ? 1 : 0 };
            SoundBank.MusicFadeIn = false;
            return result;
        }

        // A fade on the host's audio source from a volume with the options screen's volume
        // setting: the updates until its flag clears (at most 200), the volume then (x 1000,
        // rounded), whether the music entries' play times were reset (fade-out).
        public static int[] Fade(bool fadeOut, float volume, int setting)
        {
            Reset();
            AudioSource source = ScriptHost.Instance.audio;
            NoticeScreen.GetInstance().Volume = setting;
            source.volume = volume;
            ((SoundEntry)SoundBank.Sounds[80]).lastPlayTime = 5;
            SoundBank.MusicFadeOut = fadeOut;
            SoundBank.MusicFadeIn = !fadeOut;
            int updates = 0;
            while ((SoundBank.MusicFadeOut || SoundBank.MusicFadeIn) && updates < 200)
            {
                Update(1);
                updates++;
            }
            int[] result = { updates, (int)Math.Round(source.volume * 1000), ((SoundEntry)SoundBank.Sounds[80]).lastPlayTime == 0 ? 1 : 0 };
            NoticeScreen.GetInstance().Volume = 10;
            SoundBank.MusicFadeOut = SoundBank.MusicFadeIn = false;
            return result;
        }

        // CanOpenMainMenu, CanOpenQuickMenu and CanOpenChat with that screen current ("game",
        // "notice") and that game mode.
        public static int[] Permissions(string current, int gameMode)
        {
            Reset();
            if (current == "game")
                GameController.CurrentScreen = GameScreen.GetInstance();
            else if (current == "notice")
                GameController.CurrentScreen = NoticeScreen.GetInstance();
            GameSettings.GameMode = gameMode;
            int[] result = { GameController.CanOpenMainMenu() ? 1 : 0, GameController.CanOpenQuickMenu() ? 1 : 0, GameController.CanOpenChat() ? 1 : 0 };
            GameSettings.GameMode = 8;
            return result;
        }

        // The game hall's grid after a size change to width x 600 with the hall current or not:
        // { unit, cell width, grid x } (both -1 when the hall was not laid out again).
        public static int[] HallRelayout(int width, bool hallCurrent)
        {
            Reset();
            int savedWidth = GameController.AppliedWidth, savedHeight = GameController.AppliedHeight, savedBar = GameController.BottomBarHeight;
            OverlayScreen hall = OverlayScreen.GetInstance();
            try
            {
                if (hallCurrent)
                    GameController.CurrentScreen = hall;
                hall.cellWidth = hall.gridX = -1;
                GameController.ApplyScreenSize(width, 600);
                return new int[] { UiComponent.Unit, hall.cellWidth, hall.gridX };
            }
            finally
            {
                GameController.CurrentScreen = Screen;
                GameController.BottomBarHeight = savedBar;
                GameController.ApplyScreenSize(savedWidth, savedHeight);
            }
        }

        // The keyboard form's checksum over commands of these labels (null: no form yet).
        public static int SumListValues(string[] labels)
        {
            LoginScreen.Instance = null;
            if (labels != null)
            {
                LoginScreen form = LoginScreen.GetInstance();
                foreach (string label in labels)
                    form.Commands.Add(new SoftCommand(label, (sbyte)0));
            }
            LoginScreen.Checksum = 0;
            ScreenMath.SumListValues();
            LoginScreen.Instance = null;
            return LoginScreen.Checksum;
        }

        public static string[] FloatingTexts(int[] amounts)
        {
            string[] texts = new string[amounts.Length];
            for (int i = 0; i < amounts.Length; i++)
                texts[i] = new FloatingText(0, 0, amounts[i], 1, null, 0).text;
            return texts;
        }

        // A floating amount at y 100 over `frames` updates: per update, whether it is still in
        // the list and its y, delay and age.
        public static int[] FloatingSteps(int speed, int delay, int frames)
        {
            Reset();
            GameController.AddFloatingAmount(5, 10, 100, speed, delay);
            FloatingText text = (FloatingText)GameController.FloatingTexts.Get(0);
            List<int> steps = new List<int>();
            for (int i = 0; i < frames; i++)
            {
                Update(1);
                steps.Add(GameController.FloatingTexts.Count());
                steps.Add(text.y);
                steps.Add(text.delay);
                steps.Add(text.age);
            }
            return steps.ToArray();
        }

        // With no finger down from a zoom, a direction and a gesture state: the zoom after each
        // update until it rests (at most `frames`), then the gesture flag.
        public static float[] Settle(float zoom, int direction, bool pinchActive, int frames)
        {
            Reset();
            UiComponent.Zoom = zoom;
            GameController.ZoomDirection = (sbyte)direction;
            GameController.PinchActive = pinchActive;
            List<float> zooms = new List<float>();
            for (int i = 0; i < frames; i++)
            {
                Update(1);
                zooms.Add(UiComponent.Zoom);
            }
            zooms.Add(GameController.PinchActive ? 1 : 0);
            zooms.Add(GameController.ZoomDirection);
            return zooms.ToArray();
        }

        public static void SetZoom(float zoom) { UiComponent.Zoom = zoom; }

        public static float[] ZoomState()
        {
            return new float[] { UiComponent.Zoom, GameController.PinchActive ? 1 : 0, GameController.ZoomDirection };
        }

        // The busy transition on (0) or off (-1) with both pointer flags set; the frames the
        // native test runs then show what the screen received.
        public static void BeginFrameWith(int transitionState)
        {
            Reset();
            GameController.TransitionState = transitionState;
            GameController.PointerPressed = true;
            GameController.PointerReleased = true;
        }

        public static int[] PointerFlags()
        {
            return new int[] { GameController.PointerPressed ? 1 : 0, GameController.PointerReleased ? 1 : 0 };
        }

        public static int[] FrameCounterAfter(int start)
        {
            Reset();
            GameController.FrameCounter = start;
            Update(1);
            int first = GameController.FrameCounter;
            Update(1);
            return new int[] { first, GameController.FrameCounter };
        }

        public static int KeyboardLayoutHeight(float width, float height, float keyboard)
        {
            return GameController.KeyboardLayoutHeight(width, height, keyboard);
        }

        // A screen whose update fails on the first update only: the trace of two updates.
        public static string[] FailingUpdate()
        {
            Reset();
            Screen.FailUpdate = true;
            Update(1);
            Screen.FailUpdate = false;
            RecordingScreen.Trace.Add("--");
            Update(1);
            return Trace();
        }

        // The recording screen paints a panel of that style through the host's painter.
        public static void PaintPanel(int style)
        {
            Reset();
            Screen.PanelStyle = style;
        }

        public static void FailNextPaint(bool fail)
        {
            Reset();
            Screen.FailPaint = fail;
        }

        // Queued items, one per update: what ran after each of `updates` updates.
        public static string[] Queue(bool withStranger, int updates)
        {
            Reset();
            if (withStranger)
                GameController.Enqueue("no action");
            GameController.Enqueue(new RecordingAction("first"));
            GameController.Enqueue(new RecordingAction("second"));
            List<string> result = new List<string>();
            for (int i = 0; i < updates; i++)
            {
                RecordingScreen.Trace.Clear();
                Update(1);
                string ran = "";
                foreach (string line in RecordingScreen.Trace)
                    if (line.EndsWith(".Run"))
                        ran += line;
                result.Add(ran);
            }
            result.Add("left " + GameController.ActionQueue.Count());
            return result.ToArray();
        }
    }
}
