using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The text field's drawing (DrawTextField) and the shared input dialog in the tests' engine
    // at either display scale, on MenuProbe's screen of 320s x 480s with its recording fonts
    // (Font16 recorded too; font 3 of scale 1 is the controller's own).
    public static class TextFieldProbe
    {
        static RecordingFont[] labelFonts = new RecordingFont[3];
        public static string LastFailure = "";

        static UiPainter Begin(int scale)
        {
            UiPainter painter = MenuProbe.UseScale(scale);
            if (labelFonts[scale] == null)
                labelFonts[scale] = new RecordingFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            GameController.Font16 = labelFonts[scale];
            if (GameController.Font3 == null)
                GameController.Font3 = new UiFont(3);
            return painter;
        }

        static void Record(int scale, SurfaceRecording recording, bool on)
        {
            foreach (RecordingFont font in MenuProbe.fonts[scale])
            {
                font.recording = on ? recording : null;
                font.draw = !on;
            }
            labelFonts[scale].recording = on ? recording : null;
            labelFonts[scale].draw = !on;
        }

        // The field texts by kind: 0 empty, 1 "abc", 2 a text far wider than any field, 3 a
        // masked password (its mask character is in none of the fonts' width-table groups).
        public const string ShortText = "abc";
        public const string LongText = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
        public const string MaskedText = "*****";
        public const string Hint = "hint";

        static string Text(int kind)
        {
            return kind == 0 ? "" : kind == 1 ? ShortText : kind == 2 ? LongText : MaskedText;
        }

        // DrawTextField with a = {x, y, w, h, focused, alternate, iconFrame, text kind, caret,
        // blink, hold, keyWait, offset}. Rows of 10: {10, frame, x, y} a strip frame, {11, frame,
        // x, y, anchor} a side icon, {12, x, y, clipOn, clipX, clipY, clipW, clipH, fontKind} a
        // recorded text (scale 2: Font16), {13, x, y, w, h, clipOn, clipX, clipY, clipW, clipH}
        // a fill, {14, picture, x, y} any other region (font 3's glyphs at scale 1: their clip
        // is the next row {15, clipOn, clipX, clipY, clipW, clipH}).
        public static int[] Paint(int scale, int[] a)
        {
            UiPainter painter = Begin(scale);
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            recording.surface = surface;
            surface.Recorder = recording;
            TextField field = new TextField();
            field.Placeholder = Hint;
            field.DisplayText = Text(a[7]);
            field.Cursor = a[8];
            field.BlinkCounter = a[9];
            field.CursorHold = a[10];
            field.KeyWait = a[11];
            field.ScrollX = a[12];
            Record(scale, recording, true);
            LastFailure = "";
            try
            {
                painter.DrawTextField(surface, a[0], a[1], a[2], a[3], field, a[4] != 0, a[5] != 0, (sbyte)a[6]);
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            Record(scale, recording, false);
            return Decode(recording, TextField.FrameStrip.frameHeight, painter.pictures.fieldIcons.frameHeight);
        }

        // The recording's rows in the compact form above, with the clip in force at each.
        static int[] Decode(SurfaceRecording recording, int stripHeight, int iconHeight)
        {
            List<int> rows = new List<int>();
            int[] clip = { 0, 0, 0, 0, 0 };
            int nextState = 0, textIndex = 0;
            List<int> states = recording.states;
            int count = recording.rows.Count / SurfaceRecording.RowWidth;
            for (int i = 0; i < count; i++)
            {
                while (nextState < states.Count && states[nextState] == i)
                {
                    for (int k = 0; k < 5; k++)
                        clip[k] = states[nextState + 1 + k];
                    nextState += 10;
                }
                int at = i * SurfaceRecording.RowWidth;
                List<int> r = recording.rows;
                int[] row = new int[10];
                switch (r[at])
                {
                    case 1:
                        row = new int[] { 13, r[at + 1], r[at + 2], r[at + 3], r[at + 4], clip[0], clip[1], clip[2], clip[3], clip[4] };
                        break;
                    case 2:
                        if (r[at + 1] == PainterProbe.FieldStrip)
                            row = new int[] { 10, r[at + 3] / stripHeight, r[at + 7], r[at + 8], 0, 0, 0, 0, 0, 0 };
                        else if (r[at + 1] == PainterProbe.FieldIcons)
                            row = new int[] { 11, r[at + 3] / iconHeight, r[at + 7], r[at + 8], r[at + 9], 0, 0, 0, 0, 0 };
                        else
                        {
                            rows.AddRange(new int[] { 14, r[at + 1], r[at + 7], r[at + 8], 0, 0, 0, 0, 0, 0 });
                            row = new int[] { 15, clip[0], clip[1], clip[2], clip[3], clip[4], 0, 0, 0, 0 };
                        }
                        break;
                    case 4:
                        row = new int[] { 12, r[at + 2], r[at + 3], clip[0], clip[1], clip[2], clip[3], clip[4], r[at + 1], 0 };
                        textIndex++;
                        break;
                    default:
                        continue;
                }
                rows.AddRange(row);
            }
            return rows.ToArray();
        }

        // Paint inside the next frame's GUI pass (font 3 of scale 1 draws through the GUI): Arm
        // before the frame, Taken after it.
        static int[] armedArgs;
        static int armedScale;
        static int[] frameRows;

        public static void Arm(int scale, int[] a)
        {
            armedScale = scale;
            armedArgs = a;
            frameRows = null;
            UiFontProbe.RepaintHook = PaintArmed;
        }

        static void PaintArmed()
        {
            if (armedArgs == null)
                return;
            frameRows = Paint(armedScale, armedArgs);
            armedArgs = null;
        }

        public static int[] Taken()
        {
            UiFontProbe.RepaintHook = null;
            return frameRows ?? new int[0];
        }

        // The recorded texts of that paint, in order (the same arguments as Paint).
        public static string[] PaintedTexts(int scale, int[] a)
        {
            UiPainter painter = Begin(scale);
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            TextField field = new TextField();
            field.Placeholder = Hint;
            field.DisplayText = Text(a[7]);
            Record(scale, recording, true);
            painter.DrawTextField(surface, a[0], a[1], a[2], a[3], field, a[4] != 0, a[5] != 0, (sbyte)a[6]);
            Record(scale, recording, false);
            List<string> texts = new List<string>();
            foreach (string t in recording.texts)
                if (t != null)
                    texts.Add(t);
            return texts.ToArray();
        }

        // {line height of the field font, its width of the first `caret` characters of the text
        // kind, TextField.TextPadding, the side icons' frame count, the strip's frame height}.
        public static int[] Metrics(int scale, int kind, int caret)
        {
            Begin(scale);
            string prefix = Text(kind).Substring(0, System.Math.Min(caret, Text(kind).Length));
            int lineHeight = scale == 2 ? GameController.Font16.LineHeight() : GameController.Font3.LineHeight();
            // The width as the text is drawn: the font's measured string width.
            int width = scale == 2 ? GameController.Font16.MeasureString(prefix) : GameController.Font3.MeasureString(prefix);
            UiPainter painter = GameController.Painter as UiPainter;
            return new int[] { lineHeight, width, TextField.TextPadding, painter.pictures.fieldIcons.frameCount, TextField.FrameStrip.frameHeight };
        }

        // ---- The input dialog ---------------------------------------------------------------

        public class DialogScreen : ScreenBase
        {
            public List<int> commands = new List<int>();
            public override void OnCommand(int id) { commands.Add(id); }
        }

        public class CountingAction : IUiAction
        {
            public int runs;
            public void Run() { runs++; }
        }

        public static DialogScreen dialogScreen = new DialogScreen();
        public static CountingAction confirmAction = new CountingAction();
        public static TextField[] dialogFields;

        // Opens a fresh dialog on a screen of 320s x screenHeight: n fields of the strip's frame
        // height, the first label line `firstLabel` ("Name" long = 0, or a long line = 1), the
        // bar inset, top margin, bar margin and bottom bar as given, the keyboard shown first
        // when asked, the title "Wide Wall" (its W in no group of the width table, so the table
        // width and the exact width differ) or empty. The answer: {lines (1/2 from the field spacing, or 0 for one field), height, y, x,
        // width, titleWidth, fieldWidth, field 0 x, then each field's y, ..., focused field,
        // keyboard visible after, softA, softB, Font0 line height, strip height, field height,
        // Font0 width of the first label line, Font0 table width of the title, flags A/B of field 0,
        // keyboard visible during Open, Font0 exact width of the title}.
        public static int[] Open(int scale, int screenHeight, int n, int longLabel, int inset, int margin, int barMargin, int bottomBar, int keyboardFirst, int emptyTitle)
        {
            Begin(scale);
            GameController.ScreenHeight = screenHeight;
            GameController.FullHeight = 480 * scale;
            ScreenBase.BarInset = inset;
            UiComponent.LayoutValueA = margin;
            UiComponent.LayoutValueB = barMargin;
            GameController.BottomBarHeight = bottomBar;
            ListMenu.GetInstance();
            ListMenu.stripHeight = (sbyte)(2 * UiComponent.FontHeight0);
            GameController.CurrentScreen = dialogScreen;
            // A keyboard another test left up goes down first (the keyboard is one for the player).
            if (iPhoneKeyboard.visible)
                iPhoneKeyboard.Open("", 0, false, false, false, false, "").active = false;
            iPhoneKeyboard before = keyboardFirst != 0 ? iPhoneKeyboard.Open("", 0, false, false, false, false, "") : null;
            bool shownBefore = iPhoneKeyboard.visible;
            TextField.Keyboard = null;
            TextField.Shared = null;
            dialogFields = new TextField[n];
            string[][] labels = new string[n][];
            string first = longLabel != 0 ? "A much longer label line" : "Name";
            for (int i = 0; i < n; i++)
            {
                dialogFields[i] = new TextField("Field " + i, dialogScreen, null);
                labels[i] = new string[] { i == 0 ? first : "Other", i == 0 ? "second" : "" };
            }
            InputDialog dialog = new InputDialog();
            string title = emptyTitle != 0 ? "" : "Wide Wall";
            dialog.Open(dialogFields, title, labels, new SoftCommand("OK", confirmAction));
            List<int> r = new List<int>();
            int h = dialogFields[0].Height;
            r.Add(n > 1 ? (dialogFields[1].Y - dialogFields[0].Y) / h : 0);
            r.AddRange(new int[] { dialog.height, dialog.y, dialog.x, dialog.width, dialog.titleWidth, dialogFields[0].Width, dialogFields[0].X });
            foreach (TextField f in dialogFields)
                r.Add(f.Y);
            int focused = -1;
            for (int i = 0; i < n; i++)
                if (dialogFields[i].Focused)
                    focused = focused == -1 ? i : -2;
            r.Add(focused);
            r.Add(TextField.Keyboard != null && iPhoneKeyboard.visible ? 1 : 0);
            r.Add(ListMenu.Instance.softAState);
            r.Add(ListMenu.Instance.softBState);
            r.Add(UiComponent.FontHeight0);
            r.Add(ListMenu.stripHeight);
            r.Add(h);
            r.Add(GameController.Font0.MeasureString(first));
            r.Add(GameController.Font0.StringWidth(title));
            r.Add((dialogFields[0].DisplayFlagA ? 1 : 0) | (dialogFields[0].DisplayFlagB ? 2 : 0));
            r.Add(shownBefore ? 1 : 0);
            r.Add(GameController.Font0.MeasureString(title));
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
            if (before != null)
                before.active = false;
            return r.ToArray();
        }

        static InputDialog OpenPlain(int scale)
        {
            Begin(scale);
            ScreenBase.BarInset = 64;
            UiComponent.LayoutValueA = 20;
            UiComponent.LayoutValueB = 0;
            GameController.BottomBarHeight = 40;
            GameController.CurrentScreen = dialogScreen;
            // The command slots the chrome's layout places (the base input step hit-tests them).
            for (int i = 0; i < GameController.SlotEntries.Length; i++)
                if (GameController.SlotEntries[i] == null)
                    GameController.SlotEntries[i] = new SlotEntry(0, 0);
            dialogScreen.commands.Clear();
            confirmAction.runs = 0;
            dialogFields = new TextField[] { new TextField("A", null, null), new TextField("B", null, null) };
            InputDialog dialog = new InputDialog();
            dialog.Open(dialogFields, "Title", new string[][] { new string[] { "Name", "" }, new string[] { "Other", "" } }, new SoftCommand("OK", confirmAction));
            dialog.action = confirmAction;
            dialog.Show();
            return dialog;
        }

        // Frames of the dialog's input: script holds per frame 0 nothing, 1 a press on the
        // confirm corner, 2 a press elsewhere. Per frame {action runs so far, dialog still
        // open, confirmState, press flag left}.
        public static int[] Confirm(int scale, int[] script)
        {
            InputDialog dialog = OpenPlain(scale);
            int s = UiComponent.Unit;
            List<int> r = new List<int>();
            foreach (int step in script)
            {
                GameController.PointerPressed = GameController.PointerReleased = false;
                GameController.PointerHeld = step != 0;
                if (step == 1)
                {
                    GameController.PointerX = GameController.CenterX + dialog.width / 2 - 15 * s;
                    GameController.PointerY = dialog.y + 15 * s;
                }
                else if (step == 2)
                {
                    GameController.PointerX = dialog.x + 2;
                    GameController.PointerY = dialog.y + dialog.height - 2;
                }
                GameController.PointerPressed = step != 0;
                if (GameController.ActiveDialog == dialog)
                {
                    try { dialog.ProcessInput(); }
                    catch (System.Exception failure) { LastFailure = failure.ToString(); throw; }
                }
                r.AddRange(new int[] { confirmAction.runs, GameController.ActiveDialog == dialog ? 1 : 0, dialog.confirmState, GameController.PointerPressed ? 1 : 0 });
                GameController.PointerPressed = GameController.PointerHeld = false;
            }
            GameController.ActiveDialog = null;
            return r.ToArray();
        }

        // An action that notes its name in a shared log.
        public sealed class LoggedAction : IUiAction
        {
            public static System.Text.StringBuilder log = new System.Text.StringBuilder();
            readonly string name;
            public LoggedAction(string name) { this.name = name; }
            public void Run() { log.Append(name).Append(' '); }
        }

        // The close action of a dialog with a confirm action "confirm" and a close action
        // "close", closed by how: 0 the corner's countdown, 1 command 0, 2 Dismiss, 3 command 0
        // after a Relayout, 4 command 0 after a second Open (which sets no close action), 5 a
        // second command 0 after the first (the dialog shown again without an Open). The log of
        // the runs in order, then "open" while the dialog is still the open dialog.
        public static string CloseAction(int scale, int how)
        {
            InputDialog dialog = OpenPlain(scale);
            dialog.action = new LoggedAction("confirm");
            dialog.closeAction = new LoggedAction("close");
            LoggedAction.log.Length = 0;
            int s = UiComponent.Unit;
            if (how == 0)
            {
                GameController.PointerX = GameController.CenterX + dialog.width / 2 - 15 * s;
                GameController.PointerY = dialog.y + 15 * s;
                GameController.PointerHeld = GameController.PointerPressed = true;
                for (int frame = 0; frame < 6 && GameController.ActiveDialog == dialog; frame++)
                {
                    dialog.ProcessInput();
                    GameController.PointerPressed = GameController.PointerHeld = false;
                }
            }
            else if (how == 2)
                dialog.Dismiss();
            else
            {
                if (how == 3)
                    dialog.Relayout();
                if (how == 4)
                    dialog.Open(dialogFields, "Title", new string[][] { new string[] { "Name", "" }, new string[] { "Other", "" } }, null);
                dialog.OnCommand(0);
                if (how == 5)
                {
                    dialog.Show();
                    dialog.OnCommand(0);
                }
            }
            string result = LoggedAction.log.ToString() + (GameController.ActiveDialog == dialog ? "open" : "closed");
            GameController.ActiveDialog = null;
            return result;
        }

        // OnCommand (id): {action runs, dialog open, commands the screen got...}.
        public static int[] Command(int scale, int id)
        {
            InputDialog dialog = OpenPlain(scale);
            dialog.OnCommand(id);
            List<int> r = new List<int> { confirmAction.runs, GameController.ActiveDialog == dialog ? 1 : 0 };
            r.AddRange(dialogScreen.commands);
            GameController.ActiveDialog = null;
            return r.ToArray();
        }

        // KeyPressed of the codes with field `focus` focused (-1: none): the two fields' texts.
        public static string[] Keys(int scale, int focus, int[] codes)
        {
            InputDialog dialog = OpenPlain(scale);
            for (int i = 0; i < dialogFields.Length; i++)
                dialogFields[i].SetFocus(i == focus);
            foreach (int code in codes)
                dialog.KeyPressed(code);
            GameController.ActiveDialog = null;
            return new string[] { dialogFields[0].Text, dialogFields[1].Text };
        }

        // Relayout after the layout values changed: {y and field 0 y after Open, y and field 0 y
        // after the change and Relayout, the same after a fresh Open with the new values}.
        public static int[] Relayout(int scale)
        {
            InputDialog dialog = OpenPlain(scale);
            List<int> r = new List<int> { dialog.y, dialogFields[0].Y, dialogFields[0].Width };
            GameController.ScreenHeight -= 100 * scale;
            UiComponent.LayoutValueA = 30;
            dialog.Relayout();
            r.AddRange(new int[] { dialog.y, dialogFields[0].Y, dialogFields[0].Width });
            InputDialog fresh = new InputDialog();
            fresh.Open(dialogFields, "Title", new string[][] { new string[] { "Name", "" }, new string[] { "Other", "" } }, null);
            r.AddRange(new int[] { fresh.y, dialogFields[0].Y, dialogFields[0].Width });
            GameController.ActiveDialog = null;
            return r.ToArray();
        }
    }
}
