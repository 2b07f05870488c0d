using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The list popup and the text prompt dialog at either display scale, on MenuProbe's screen of
    // 320s x 480s with its recording fonts (font 9 of the soft keys recorded too): the popup's
    // panel and lines on a recording surface, its touches frame by frame, the prompt's layout,
    // focus and relayout. Each case leaves no open dialog and no keyboard behind.
    public static class SharedDialogsProbe
    {
        static RecordingFont[] keyFonts = new RecordingFont[3];

        static UiPainter Begin(int scale, int margin, int inset, int bar)
        {
            UiPainter painter = MenuProbe.UseScale(scale);
            if (keyFonts[scale] == null)
                keyFonts[scale] = new RecordingFont(9);
            GameController.Font9 = keyFonts[scale];
            UiComponent.LayoutValueA = margin;
            UiComponent.LayoutValueB = inset;
            ScreenBase.softBarSize = GameController.BottomBarHeight = bar;
            UiComponent.CommandBarHeight = scale == 2 ? 72 : 30;
            GameController.ActiveDialog = null;
            return painter;
        }

        static void Record(int scale, SurfaceRecording recording)
        {
            foreach (RecordingFont font in MenuProbe.fonts[scale])
            {
                font.recording = recording;
                font.draw = recording == null;
            }
            keyFonts[scale].recording = recording;
            keyFonts[scale].draw = recording == null;
        }

        static ObjectList Lines(int count)
        {
            ObjectList lines = new ObjectList();
            for (int i = 0; i < count; i++)
                lines.Add("Line " + i);
            return lines;
        }

        // A fresh popup of `count` lines painted: {height, screen height, font 0 and font 2 line
        // heights, the panel's first corner x and y, its fill x, y, w, h, then per line of font
        // 2 its x, y and anchor, then per soft-key label its x and its text's length}.
        public static int[] Paint(int scale, int count, int margin, int inset, int bar)
        {
            UiPainter painter = Begin(scale, margin, inset, bar);
            ListPopup.instance = null;
            ListPopup popup = ListPopup.GetInstance();
            popup.SetItems(Lines(count));
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            Record(scale, recording);
            try
            {
                popup.Paint(surface);
            }
            finally
            {
                Record(scale, null);
                ListPopup.instance = null;
            }
            List<int> r = new List<int> { popup.height, GameController.ScreenHeight, GameController.Font0.LineHeight(), GameController.Font2.LineHeight() };
            int[] rows = recording.rows.ToArray();
            int w = SurfaceRecording.RowWidth;
            int corner = -1, fill = -1;
            for (int at = 0; at < rows.Length; at += w)
            {
                if (corner < 0 && rows[at] == 2 && rows[at + 1] == PainterProbe.Corners)
                    corner = at;
                if (fill < 0 && rows[at] == 1)
                    fill = at;
            }
            r.Add(corner < 0 ? -1 : rows[corner + 7]);
            r.Add(corner < 0 ? -1 : rows[corner + 8]);
            for (int k = 1; k <= 4; k++)
                r.Add(fill < 0 ? -1 : rows[fill + k]);
            for (int at = 0, i = 0; at < rows.Length; at += w, i++)
                if (rows[at] == 4 && recording.fonts[i] == MenuProbe.fonts[scale][1])
                    r.AddRange(new int[] { rows[at + 2], rows[at + 3], rows[at + 4] });
            r.Add(-1);
            for (int at = 0, i = 0; at < rows.Length; at += w, i++)
                if (rows[at] == 4 && recording.fonts[i] == keyFonts[scale])
                    r.AddRange(new int[] { rows[at + 2], recording.texts[i].Length });
            return r.ToArray();
        }

        // One input step of the open dialog with the pointer at (x, y): 1 pressed and held, 2
        // released; then the flags cleared as the controller does.
        static void Step(UiComponent dialog, int x, int y, int what)
        {
            GameController.PointerX = x;
            GameController.PointerY = y;
            GameController.PointerPressed = what == 1;
            GameController.PointerHeld = what == 1;
            GameController.PointerReleased = what == 2;
            if (GameController.ActiveDialog == dialog)
                dialog.ProcessInput();
            GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
        }

        // The shown popup touched (press, release) on its second line, where a command-button
        // slot lies as well, then on the soft-key bar's middle: {open after the line touch, same
        // instance then, open after the bar touch, the next GetInstance a new object, the new
        // one's commands (left, middle, right present as 1/0), its items unset}.
        public static int[] Touches(int scale)
        {
            Begin(scale, 10 * scale, 0, 40 * scale);
            ListPopup.instance = null;
            ListPopup popup = ListPopup.GetInstance();
            popup.SetItems(Lines(3));
            popup.Show();
            int lineY = GameController.ScreenHeight - ScreenBase.softBarSize - popup.height - 10 + UiComponent.LayoutValueA + 5 + GameController.Font2.LineHeight();
            SlotEntry[] slots = GameController.SlotEntries;
            SlotEntry[] saved = (SlotEntry[])slots.Clone();
            try
            {
                for (int i = 0; i < slots.Length; i++)
                    slots[i] = new SlotEntry(30, lineY - 5);
                int before = ScreenBase.softButtonWidth;
                ScreenBase.softButtonWidth = 100;
                Step(popup, 50, lineY, 1);
                Step(popup, 50, lineY, 2);
                ScreenBase.softButtonWidth = before;
                List<int> r = new List<int> { GameController.ActiveDialog == popup ? 1 : 0, ListPopup.GetInstance() == popup ? 1 : 0 };
                int barY = GameController.FullHeight - GameController.BottomBarHeight / 2;
                Step(popup, GameController.CenterX, barY, 1);
                Step(popup, GameController.CenterX, barY, 2);
                r.Add(GameController.ActiveDialog == popup ? 1 : 0);
                ListPopup fresh = ListPopup.GetInstance();
                r.Add(fresh != popup ? 1 : 0);
                r.AddRange(new int[] { fresh.LeftCommand != null ? 1 : 0, fresh.MiddleCommand != null ? 1 : 0, fresh.RightCommand != null ? 1 : 0,
                                       fresh.items == null ? 1 : 0 });
                return r.ToArray();
            }
            finally
            {
                for (int i = 0; i < slots.Length; i++)
                    slots[i] = saved[i];
                GameController.ActiveDialog = null;
                ListPopup.instance = null;
            }
        }

        // ---- Text prompt dialog ---------------------------------------------------------------

        public const string ShortPrompt = "Your name?";
        public const string LongPrompt = "Please enter the name that the other players will see next to your figure on every map of the game";

        public class CountingAction : IUiAction
        {
            public int runs;
            public void Run() { runs++; }
        }

        static void CloseKeyboard()
        {
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
            TextField.Shared = null;
        }

        static TextPromptDialog Open(int scale, string prompt, int mode, CountingAction action)
        {
            Begin(scale, 10 * scale, 0, 40 * scale);
            CloseKeyboard();
            TextPromptDialog dialog = new TextPromptDialog();
            dialog.Field.SetText("left over");
            dialog.OpenWithAction(prompt, action, mode, MenuProbe.screen);
            return dialog;
        }

        // The prompt (0 short, 1 long) opened in input mode `mode`: {width, height, x, y, line
        // count, the lines' check (1 the font's wrapping at width - 20, 2 joined into the
        // prompt), field x, y, width, height, screen width, whole height, centre x, command bar
        // height, font 0's line height, the prompt's measured width, open, focused,
        // field text length, input mode, unfocus-on-outside flag, own input line, keyboard area
        // flag, keyboard opened, middle command runs the action (1/0), right command set}.
        public static int[] Layout(int scale, int kind, int mode)
        {
            CountingAction action = new CountingAction();
            string prompt = kind == 0 ? ShortPrompt : LongPrompt;
            TextPromptDialog dialog = Open(scale, prompt, mode, action);
            try
            {
                TextField f = dialog.Field;
                // 1: the lines are font 0's wrapping at the box width - 20; 2: they join back into
                // the prompt.
                string[] wrapped = GameController.Font0.SplitLines(prompt, dialog.width - 20);
                int lines = string.Join("|", wrapped) == string.Join("|", dialog.lines) ? 1 : 0;
                if (string.Join(" ", dialog.lines) == prompt)
                    lines |= 2;
                bool keyboard = TextField.Keyboard != null;
                if (dialog.MiddleCommand != null)
                    dialog.MiddleCommand.Execute();
                return new int[] { dialog.width, dialog.height, dialog.x, dialog.y, dialog.lines.Length, lines, f.X, f.Y, f.Width, f.Height,
                                   GameController.ScreenWidth, GameController.FullHeight, GameController.CenterX, UiComponent.CommandBarHeight,
                                   UiComponent.FontHeight0, GameController.Font0.MeasureString(prompt),
                                   GameController.ActiveDialog == dialog ? 1 : 0, f.Focused ? 1 : 0, f.Text.Length, f.InputMode,
                                   f.UnfocusOnOutsideTouch ? 1 : 0, f.ShowInputLine ? 1 : 0, f.KeyboardEntry ? 1 : 0, keyboard ? 1 : 0,
                                   action.runs, dialog.RightCommand != null ? 1 : 0 };
            }
            finally
            {
                CloseKeyboard();
                GameController.ActiveDialog = null;
            }
        }

        // A caller's right command set, the field focused or not, one input step without a
        // touch: {right command still set, field focused}.
        public static int[] RightCommand(int scale, int focused)
        {
            TextPromptDialog dialog = Open(scale, ShortPrompt, 0, new CountingAction());
            try
            {
                if (focused == 0)
                    dialog.Field.SetFocus(false);
                dialog.RightCommand = new SoftCommand("Other", 5);
                Step(dialog, 0, 0, 0);
                return new int[] { dialog.RightCommand != null ? 1 : 0, dialog.Field.Focused ? 1 : 0 };
            }
            finally
            {
                CloseKeyboard();
                GameController.ActiveDialog = null;
            }
        }

        // Keys typed into the open dialog in input mode `mode`: the field's text; then the text
        // GetText hands back.
        public static string[] Keys(int scale, int mode, int[] codes)
        {
            TextPromptDialog dialog = Open(scale, ShortPrompt, mode, new CountingAction());
            try
            {
                foreach (int code in codes)
                    dialog.KeyPressed(code);
                return new string[] { dialog.Field.Text, dialog.GetText() };
            }
            finally
            {
                CloseKeyboard();
                GameController.ActiveDialog = null;
            }
        }
    }
}
