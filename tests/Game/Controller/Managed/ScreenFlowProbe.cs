using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A surface recorder that writes each call as a line: "colour RRGGBB", "fill x y w h",
    // "region name x y anchor" (name of a known picture, else "?"), "stretched x y w h".
    public class FlowRecording : ISurfaceRecorder
    {
        public readonly List<string> Lines = new List<string>();
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();

        public void SetColor(int rgb) { Lines.Add("colour " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height) { Lines.Add("fill " + x + " " + y + " " + width + " " + height); return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name;
            if (image == null || !Names.TryGetValue(image, out name))
                name = "?";
            Lines.Add("region " + name + " " + (int)srcY + " " + x + " " + y + " " + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror)
        {
            Lines.Add("stretched " + x + " " + y + " " + width + " " + height);
            return false;
        }
    }

    // A painter of the host's scale that counts the soft-key bars it draws.
    public class FlowPainter : UiPainter1x
    {
        public int commandButtons;

        // Counted only: the buttons' labels would be GUI text outside the engine's GUI pass.
        public override void DrawCommandButtons(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            commandButtons++;
        }
    }

    // A screen that records what reaches it, and an action and listener that record their runs.
    public class FlowScreen : ScreenBase
    {
        public readonly List<string> Log = new List<string>();
        public int updates;

        public override void Update() { updates++; }
        public override void OnCommand(int id) { Log.Add("command " + id); }
        public override void OnListenerCommand(int id, int option) { Log.Add("listener " + id + " " + option); }
    }

    public class FlowAction : IUiAction
    {
        readonly List<string> log;
        public FlowAction(List<string> log) { this.log = log; }
        public void Run() { log.Add("action"); }
    }

    // The screen base, the message box and the variant choice on the host level's controller
    // (ControllerProbe.Reset first), its geometry and statics put back after each case.
    public static class ScreenFlowProbe
    {
        static FlowPainter painter;

        sealed class Saved
        {
            int width = GameController.ScreenWidth, height = GameController.ScreenHeight, full = GameController.FullHeight;
            int centerX = GameController.CenterX, centerY = GameController.CenterY, unit = UiComponent.Unit;
            int reserve = ScreenBase.topReserve, buttonWidth = ScreenBase.softButtonWidth, statusX = GameController.StatusTextX;
            IUiPainter painter = GameController.Painter;
            ScreenBase screen = GameController.CurrentScreen;

            public void Restore()
            {
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.FullHeight = full;
                GameController.CenterX = centerX;
                GameController.CenterY = centerY;
                UiComponent.Unit = unit;
                ScreenBase.topReserve = reserve;
                ScreenBase.softButtonWidth = buttonWidth;
                GameController.StatusTextX = statusX;
                GameController.Painter = painter;
                GameController.CurrentScreen = screen;
                GameController.ActiveDialog = null;
                OverlayScreen.IsActive = false;
                GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
            }
        }

        // The counting painter with its screen pictures, and fonts 2, 10 and 11 keeping their
        // texts instead of drawing them (the cases paint outside the engine's GUI pass).
        static FlowPainter UsePainter()
        {
            if (painter == null)
                painter = new FlowPainter();
            painter.commandButtons = 0;
            painter.LoadScreenImages();
            GameController.Painter = painter;
            return painter;
        }

        static void Geometry(int unit, int width, int height)
        {
            UiComponent.Unit = unit;
            GameController.ScreenWidth = width;
            GameController.ScreenHeight = GameController.FullHeight = height;
            GameController.CenterX = width / 2;
            GameController.CenterY = height / 2;
        }

        // ---- Screen base ----------------------------------------------------------------------

        // The screen's log after HandleCommand of: null; a command with an action and a listener;
        // with a listener only (id 5, sub-id 6); with neither (id 7). One text per case.
        public static string[] Commands()
        {
            string[] results = new string[4];
            SoftCommand[] commands = new SoftCommand[4];
            FlowScreen screen = new FlowScreen();
            commands[1] = new SoftCommand("both", new FlowAction(screen.Log));
            commands[1].Listener = screen;
            commands[2] = new SoftCommand("listener", 5, screen);
            commands[2].Id2 = 6;
            commands[3] = new SoftCommand("plain", 7);
            for (int i = 0; i < 4; i++)
            {
                screen.Log.Clear();
                screen.HandleCommand(commands[i]);
                results[i] = string.Join(", ", screen.Log.ToArray());
            }
            return results;
        }

        // { 1 when the current screen is still the one shown again, 1 when the variant choice
        // shown again while current kept its pictures (no reload) }.
        public static int[] ShowTwice()
        {
            Saved saved = new Saved();
            try
            {
                FlowScreen screen = new FlowScreen();
                screen.Show();
                screen.Show();
                int same = GameController.CurrentScreen == screen ? 1 : 0;
                VariantChoiceScreen choice = VariantChoiceScreen.GetInstance();
                GameController.CurrentScreen = choice;
                SpriteSheet marker = new SpriteSheet(GameImage.CreateEmpty(), 1, 1);
                VariantChoiceScreen.buttonSheet = marker;
                bool chosen = LoginScreen.variantChosen;
                LoginScreen.variantChosen = false;
                choice.Show();
                LoginScreen.variantChosen = chosen;
                int kept = VariantChoiceScreen.buttonSheet == marker && GameController.CurrentScreen == choice ? 1 : 0;
                return new int[] { same, kept };
            }
            finally
            {
                VariantChoiceScreen.buttonSheet = null;
                saved.Restore();
            }
        }

        // Over `frames` controller updates with a screen current and `dialog` (0 none, 1 the
        // message box with one command): { the screen's updates, the soft-key bars painted by
        // the screen's paint in that many repaints }.
        public static int[] UpdatesAndBars(int dialog, int frames)
        {
            Saved saved = new Saved();
            RecordingFontHost fonts = new RecordingFontHost();
            try
            {
                UsePainter();
                Geometry(1, 320, 240);
                fonts.Install();
                FlowScreen screen = new FlowScreen();
                screen.LeftCommand = new SoftCommand("left", 1);
                GameController.CurrentScreen = screen;
                if (dialog == 1)
                    GameController.MessageBox.Show("Over the screen", new SoftCommand("ok", 2));
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new FlowRecording();
                for (int i = 0; i < frames; i++)
                {
                    ScriptHost.Controller.Update();
                    screen.Paint(surface);
                }
                return new int[] { screen.updates, painter.commandButtons };
            }
            finally
            {
                fonts.Restore();
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // The status line the screen base draws (disconnected: the offline text; connected is
        // the transport's, which the peer tests drive): the texts of font 2 at the status place.
        public static string[] StatusLine()
        {
            Saved saved = new Saved();
            RecordingFontHost host = new RecordingFontHost();
            try
            {
                NetTransport.GetInstance().Disconnect();
                UsePainter();
                Geometry(1, 320, 240);
                GameController.StatusTextX = GameController.CenterX;
                host.Install();
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new FlowRecording();
                List<string> texts = new List<string>();
                ScreenBase[] screens = { new FlowScreen(), GameScreen.GetInstance() };
                foreach (ScreenBase screen in screens)
                {
                    host.font.texts.Clear();
                    GameController.CurrentScreen = screen;
                    screen.Paint(surface);
                    texts.Add(string.Join(" | ", host.font.texts.ToArray()));
                }
                texts.Add(GameController.StatusTextX + " " + GameController.StatusTextY + " " + (int)GameController.StatusTextAnchor);
                return texts.ToArray();
            }
            finally
            {
                host.Restore();
                saved.Restore();
            }
        }

        // GetFooterTop at scale `unit` for a usable height, before the painter's layout (top
        // reserve 20) and after it.
        public static int[] FooterTop(int unit, int height)
        {
            Saved saved = new Saved();
            try
            {
                Geometry(unit, 320, height);
                ScreenBase.topReserve = 20;
                int before = ScreenBase.GetFooterTop();
                GameController.Painter.Relayout();
                int reserve = ScreenBase.topReserve;
                int after = ScreenBase.GetFooterTop();
                return new int[] { before, after, reserve };
            }
            finally
            {
                saved.Restore();
                GameController.Painter.Relayout();
            }
        }

        // ---- Message box ----------------------------------------------------------------------

        // The box's width at scale `unit` on a screen `width` wide: { one command, no command,
        // two commands, three commands, the loading text (no command) }.
        public static int[] Widths(int unit, int width)
        {
            Saved saved = new Saved();
            try
            {
                Geometry(unit, width, 640);
                MessageBox box = GameController.MessageBox;
                int[] widths = new int[5];
                box.Show("Some text", new SoftCommand("ok", 1));
                widths[0] = box.width;
                box.Show("Some text", null);
                widths[1] = box.width;
                box.ShowWithOptions("Some text", new SoftCommand("yes", 1), new SoftCommand("no", 2));
                widths[2] = box.width;
                box.ShowWithThreeCommands("Some text", new SoftCommand("a", 1), new SoftCommand("b", 2), new SoftCommand("c", 3));
                widths[3] = box.width;
                box.Show(GameTexts.WaitingText, null);
                widths[4] = box.width;
                return widths;
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // The layout of `commands` (1: the centre one, 2 or 3) buttons at scale `unit` on a
        // `width` x `height` screen: { x, y, width, height, button width, button height, left x,
        // left top, right x, right top, centre x, centre top (-1 without) }.
        public static int[] Centres(int unit, int width, int height, int commands)
        {
            Saved saved = new Saved();
            try
            {
                Geometry(unit, width, height);
                ScreenBase.softButtonWidth = 88 * unit;
                MessageBox box = GameController.MessageBox;
                SoftCommand left = new SoftCommand("l", 1), centre = new SoftCommand("c", 2), right = new SoftCommand("r", 3);
                if (commands == 1)
                    box.Show("One button", centre);
                else if (commands == 2)
                    box.ShowWithOptions("Two buttons", left, right);
                else
                    box.ShowWithThreeCommands("Three buttons", left, centre, right);
                return new int[] { box.x, box.y, box.width, box.height, ScreenBase.softButtonWidth, UiComponent.CommandBarHeight,
                                   left.OptionA, left.OptionB, right.OptionA, right.OptionB,
                                   commands != 2 ? centre.OptionA : -1, commands != 2 ? centre.OptionB : -1 };
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // A waiting message shown `tenthsAgo` tenths of a second ago, painted: the number of
        // surface calls after the translation (0: nothing drawn).
        public static int WaitingPaint(int tenthsAgo)
        {
            Saved saved = new Saved();
            try
            {
                UsePainter();
                Geometry(1, 320, 240);
                GameController.ShowWaitMessage("Waiting");
                MessageBox box = GameController.MessageBox;
                box.shownAt = GameController.NowMillis() / 100 - tenthsAgo;
                DrawSurface surface = new DrawSurface();
                FlowRecording recording = new FlowRecording();
                surface.Recorder = recording;
                UiFont font10 = GameController.Font10;
                GameController.Font10 = new TextKeepingFont(10, GameController.MessageFontFile);
                try
                {
                    box.Paint(surface);
                }
                finally
                {
                    GameController.Font10 = font10;
                }
                return recording.Lines.Count;
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // A waiting message of text whose mode was set `secondsAgo` seconds ago, after `steps`
        // input steps: { the spinner frame, the mode, 1 while the box is the open dialog, the id of
        // its centre command (-100 without) }, then the text, then the lines first shown joined by "|".
        public static string[] WaitingSteps(int secondsAgo, int steps)
        {
            Saved saved = new Saved();
            try
            {
                GameController.ShowWaitMessage("Waiting for the server");
                MessageBox box = GameController.MessageBox;
                box.modeSince = GameController.NowSeconds() - secondsAgo;
                box.spinnerFrame = 0;
                List<string> shownLines = new List<string>();
                for (int i = 0; i < box.lines.Count(); i++)
                    shownLines.Add((string)box.lines.Get(i));
                for (int i = 0; i < steps; i++)
                    box.ProcessInput();
                SoftCommand centre = box.MiddleCommand;
                return new string[] { box.spinnerFrame + " " + box.mode + " " + (GameController.ActiveDialog == box ? 1 : 0) + " " + (centre != null ? centre.Id : -100),
                                      box.text, string.Join("|", shownLines.ToArray()) };
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // The box's OnCommand(id) with a screen current: { 1 while the box is the open dialog,
        // then what reached the screen, then the box's text and its first command's listener
        // and id }.
        public static string[] BoxCommand(int id)
        {
            Saved saved = new Saved();
            try
            {
                FlowScreen screen = new FlowScreen();
                GameController.CurrentScreen = screen;
                GameController.ShowMessage("Choose");
                GameController.MessageBox.OnCommand(id);
                MessageBox box = GameController.MessageBox;
                SoftCommand first = box.LeftCommand;
                string question = box.text + " | " + (first == null ? "no command" :
                    (first.Listener == GameScreen.GetInstance() ? "map screen" : first.Listener == null ? "no listener" : "other listener") + " " + first.Id);
                return new string[] { GameController.ActiveDialog == GameController.MessageBox ? "1" : "0", string.Join(", ", screen.Log.ToArray()), question };
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // With the overlay on: a show of `lines` lines (each one word, one line each at the box's
        // width) goes to the overlay's box. { 1 when the overlay box is the open dialog, 1 when
        // the message box's text and commands were left as they were, its line count, its panel
        // height, font 11's line height, the density }.
        public static int[] Overlay(int lineCount)
        {
            Saved saved = new Saved();
            OverlayMessageBox kept = OverlayScreen.HallMessageBox;
            try
            {
                MessageBox box = GameController.MessageBox;
                box.Show("Before", new SoftCommand("ok", 1));
                GameController.ActiveDialog = null;
                SoftCommand before = box.MiddleCommand;
                OverlayScreen.HallMessageBox = new OverlayMessageBox();
                OverlayScreen.IsActive = true;
                string text = "";
                for (int i = 0; i < lineCount; i++)
                    text += (i > 0 ? "\n" : "") + "Line" + i;
                box.Show(text, new SoftCommand("next", 2));
                OverlayMessageBox overlay = OverlayScreen.HallMessageBox;
                int untouched = box.text == "Before" && box.MiddleCommand == before ? 1 : 0;
                return new int[] { GameController.ActiveDialog == overlay ? 1 : 0, untouched, overlay.lines.Length, overlay.panelHeight,
                                   GameController.Font11.LineHeight(), ScreenScaler.Density };
            }
            finally
            {
                OverlayScreen.HallMessageBox = kept;
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // A second show while the box is shown: { its text, its commands' ids, 1 while open }.
        public static string[] ShowAgain()
        {
            Saved saved = new Saved();
            try
            {
                MessageBox box = GameController.MessageBox;
                box.ShowWithOptions("First", new SoftCommand("a", 1), new SoftCommand("b", 2));
                box.Show("Second", new SoftCommand("c", 3));
                List<string> ids = new List<string>();
                foreach (SoftCommand command in new SoftCommand[] { box.LeftCommand, box.MiddleCommand, box.RightCommand })
                    ids.Add(command == null ? "-" : command.Id.ToString());
                return new string[] { box.text, string.Join(" ", ids.ToArray()), GameController.ActiveDialog == box ? "1" : "0" };
            }
            finally
            {
                GameController.HideMessageBox();
                saved.Restore();
            }
        }

        // ---- Variant choice -------------------------------------------------------------------

        // The choice screen shown with no variant chosen, then pointer events {kind, x, y} (0
        // press, 1 move while held, 2 release) one frame each through its input step: { option 4
        // of the options record read back from the preferences (-1 none), the pressed button
        // after each event..., the painter's tile label 0 (or "null") }.
        public static string[] Touch(int[] events)
        {
            Saved saved = new Saved();
            NoticeScreen notices = NoticeScreen.GetInstance();
            int[] values = (int[])notices.Values.Clone();
            int volume = notices.Volume;
            bool chosen = LoginScreen.variantChosen;
            UiPainter realPainter = GameController.Painter as UiPainter;
            string[] labels = realPainter != null ? realPainter.pictures.tileLabels : null;
            try
            {
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                // A login record whose variant is not chosen (the quit to choose again wrote it):
                // the start-up offers the choice.
                LoginScreen.variantChosen = false;
                LoginScreen.GetInstance().SaveSettings();
                VariantChoiceScreen.ResetForTests();
                // No label set yet: an earlier start with a stored choice selected one.
                if (realPainter != null)
                    realPainter.pictures.tileLabels = null;
                VariantChoiceScreen screen = VariantChoiceScreen.GetInstance();
                Geometry(1, 320, 240);
                GameController.CurrentScreen = null;
                screen.StartUp();
                PlayerPrefs.DeleteKey(LoginScreen.RecordKey);
                List<string> result = new List<string>();
                List<string> pressed = new List<string>();
                for (int i = 0; i + 2 < events.Length; i += 3)
                {
                    GameController.PointerPressed = GameController.PointerReleased = false;
                    if (events[i] == 0)
                        GameController.OnPointerPressed(events[i + 1], events[i + 2]);
                    else if (events[i] == 1)
                    {
                        GameController.PointerX = events[i + 1];
                        GameController.PointerY = events[i + 2];
                    }
                    else
                        GameController.OnPointerReleased(events[i + 1], events[i + 2]);
                    screen.ProcessInput();
                    pressed.Add(VariantChoiceScreen.pressedChoice.ToString());
                }
                sbyte[] record = LocalStore.Load(NoticeScreen.OptionsRecordKey);
                result.Add(record == null ? "-1" : record.Length == 6 ? record[5].ToString() : "length " + record.Length);
                result.Add(string.Join(" ", pressed.ToArray()));
                string[] now = realPainter != null ? realPainter.pictures.tileLabels : null;
                result.Add(now == null ? "null" : now.Length + " " + now[0] + " " + now[14]);
                result.Add(LoginScreen.variantChosen ? "chosen" : "open");
                return result.ToArray();
            }
            finally
            {
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                notices.Values = values;
                notices.Volume = volume;
                LoginScreen.variantChosen = chosen;
                if (realPainter != null)
                    realPainter.pictures.tileLabels = labels;
                VariantChoiceScreen.ResetForTests();
                saved.Restore();
            }
        }

        // The two label sets' first and fifteenth labels and their counts: { first [0], first
        // [14], second [0], second [14], count of each }.
        public static string[] LabelSets()
        {
            return new string[] { TileLabelSets.First[0], TileLabelSets.First[14], TileLabelSets.Second[0], TileLabelSets.Second[14],
                                  TileLabelSets.First.Length + " " + TileLabelSets.Second.Length };
        }

        // The options record written by SaveSelection and read by LoadTable: { the record's hex,
        // the volume and values read back from a record given as hex }.
        public static string[] OptionsRecord(string stored)
        {
            NoticeScreen notices = NoticeScreen.GetInstance();
            int[] values = (int[])notices.Values.Clone();
            int volume = notices.Volume;
            try
            {
                notices.Values = new int[] { 1, 0, 1, 0, 1 };
                notices.SaveSelection(70);
                string written = PlayerPrefs.GetString(NoticeScreen.OptionsRecordKey);
                PlayerPrefs.SetString(NoticeScreen.OptionsRecordKey, stored);
                notices.Volume = 10;
                notices.LoadTable();
                return new string[] { written, notices.Volume + " " + string.Join(" ", Array.ConvertAll(notices.Values, v => v.ToString())) };
            }
            finally
            {
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                notices.Values = values;
                notices.Volume = volume;
            }
        }

        // The choice screen's paint with the choice shown and `pressedChoice`, the button sheet
        // loaded (`missing` 1: its picture name is one the resources lack): the surface's calls
        // and the log's error lines.
        public static string[] ChoicePaint(int pressedChoice)
        {
            Saved saved = new Saved();
            try
            {
                VariantChoiceScreen.ResetForTests();
                VariantChoiceScreen screen = VariantChoiceScreen.GetInstance();
                Geometry(1, 320, 240);
                VariantChoiceScreen.LoadImages();
                VariantChoiceScreen.choiceShown = true;
                VariantChoiceScreen.pressedChoice = pressedChoice;
                DrawSurface surface = new DrawSurface();
                FlowRecording recording = new FlowRecording();
                if (VariantChoiceScreen.buttonSheet != null)
                    recording.Names[VariantChoiceScreen.buttonSheet.image] = "buttons";
                if (VariantChoiceScreen.highlightImage != null)
                    recording.Names[VariantChoiceScreen.highlightImage] = "highlight";
                surface.Recorder = recording;
                screen.Paint(surface);
                recording.Lines.Add("screen " + (int)ScreenScaler.Width + " " + (int)ScreenScaler.Height + " " + GameController.CenterX + " " +
                                    GameController.CenterY + " " + UiComponent.Unit);
                return recording.Lines.ToArray();
            }
            finally
            {
                VariantChoiceScreen.ResetForTests();
                saved.Restore();
            }
        }

        // The same paint after a load whose pictures are missing (they are dropped from the
        // selection by a prefix no resource has): the calls, then "done".
        public static string[] ChoicePaintWithoutPictures()
        {
            Saved saved = new Saved();
            int set = GameController.ResourceSet;
            try
            {
                VariantChoiceScreen.ResetForTests();
                VariantChoiceScreen screen = VariantChoiceScreen.GetInstance();
                Geometry(1, 320, 240);
                // Item 0 of the prefixes is the unprefixed root, where the pictures are not.
                GameController.ResourceSet = 0;
                VariantChoiceScreen.LoadImages();
                GameController.ResourceSet = set;
                VariantChoiceScreen.choiceShown = true;
                VariantChoiceScreen.pressedChoice = 0;
                DrawSurface surface = new DrawSurface();
                FlowRecording recording = new FlowRecording();
                surface.Recorder = recording;
                screen.Paint(surface);
                recording.Lines.Add("done");
                return recording.Lines.ToArray();
            }
            finally
            {
                GameController.ResourceSet = set;
                VariantChoiceScreen.ResetForTests();
                saved.Restore();
            }
        }
    }

    // Font 2 replaced by a font that keeps the texts it is asked to draw.
    public class RecordingFontHost
    {
        public TextKeepingFont font;
        UiFont kept;

        public void Install()
        {
            kept = GameController.Font2;
            font = new TextKeepingFont();
            GameController.Font2 = font;
        }

        public void Restore()
        {
            if (font != null)
                GameController.Font2 = kept;
        }
    }

    public class TextKeepingFont : UiFont
    {
        public readonly List<string> texts = new List<string>();

        public TextKeepingFont() : base(2) { }
        public TextKeepingFont(int kind, string fileName) : base(kind, fileName) { }

        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            texts.Add(text + " @" + x + "," + y + "," + (int)anchor);
        }
    }
}
