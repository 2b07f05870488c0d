using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The one shared modal dialog for entering text: a titled box in the strip menu's frame,
    // holding the caller's text fields top to bottom, each with a label of one or two lines on
    // its left, and a confirm button in the box's top-right corner. A screen creates the fields
    // and label lines, calls Open, then Show; while it is the controller's open dialog it gets
    // input, keys and paint before the screen beneath. The screen keeps its own references to
    // the fields and reads their texts. One instance (GetInstance); focusIndex survives between
    // openings. Main thread only.
    public class InputDialog : DialogBase
    {
        // Frames from a press on the confirm corner to the confirmation (the pressed look shows
        // meanwhile).
        public const sbyte ConfirmFrames = 5;

        static InputDialog instance;

        public TextField[] fields;
        public string title;
        // Run when the dialog is confirmed; set by the caller.
        public IUiAction action;
        // Run when the dialog closes (its command 0 and the confirm corner's countdown, after the
        // action, or Dismiss), after which the dialog is no longer the open dialog; set by the
        // caller after Open. Chosen: Open drops it and a close runs it once, so that the close
        // action one caller gave the shared dialog never runs when another caller's form closes
        // (Relayout keeps it: it lays the same form out again).
        public IUiAction closeAction;
        // Per field its label lines; entry [1] equal to "" is a one-line label.
        public string[][] labelLines;
        public int x, y;
        // 120 x unit + 200.
        public int width;
        public int height;
        // The field FocusField focuses.
        public int focusIndex;
        // 0 idle, 5..1 pressed and counting down.
        public sbyte confirmState;
        // The caption cell: title width + 50 x unit, at least 80 x unit.
        public int titleWidth;

        public InputDialog()
        {
            width = 120 * UiComponent.Unit + 200;
            x = (GameController.ScreenWidth - width) / 2;
        }

        public static InputDialog GetInstance()
        {
            if (instance == null)
                instance = new InputDialog();
            return instance;
        }

        // The caller keeps to at least one field and a first label line for the first field.
        // The command confirms the dialog (kept as the middle command).
        public void Open(TextField[] fields, string title, string[][] labelLines, SoftCommand command)
        {
            closeAction = null;
            Layout(fields, title, labelLines, command);
        }

        void Layout(TextField[] fields, string title, string[][] labelLines, SoftCommand command)
        {
            this.fields = fields;
            this.title = title;
            this.labelLines = labelLines;
            MiddleCommand = command;
            int r = GameController.ResourceSet;
            int s = UiComponent.Unit;
            int lineHeight = UiComponent.FontHeight0;
            int inset = ScreenBase.BarInset;
            int margin = UiComponent.LayoutValueA;
            int n = fields.Length;
            int h = fields[0].Height;
            int lines = GameController.ScreenHeight < n * h * 2 + inset ? 1 : 2;
            height = inset + 2 * margin + lineHeight + lines * h * n + 12 * r;
            if (lines == 1)
                height += h;
            // With the on-screen keyboard up the box centres on the whole height, so that it
            // moves up above the keyboard's area.
            int screen = iPhoneKeyboard.visible ? GameController.FullHeight : GameController.ScreenHeight;
            int bar = UiComponent.LayoutValueB != 0 ? UiComponent.LayoutValueB : GameController.BottomBarHeight;
            y = (screen - bar - height) / 2;
            // The first field's first label line sets the width of every field.
            int fieldWidth = width - (r + 1) * 40 - GameController.Font0.MeasureString(labelLines[0][0]);
            for (int i = 0; i < n; i++)
            {
                TextField field = fields[i];
                field.DisplayFlagA = true;
                field.DisplayFlagB = false;
                field.Width = fieldWidth;
                field.X = x + width - fieldWidth - (r + 1) * 10;
                field.Y = y + ListMenu.stripHeight + margin + lineHeight + i * h * lines;
            }
            // The caption cell measures the title by the font's width table, the fields by the
            // exact width.
            titleWidth = System.Math.Max(GameController.Font0.StringWidth(title) + 50 * s, 80 * s);
            FocusField();
            ListMenu menu = ListMenu.GetInstance();
            menu.softAState = -1;
            menu.softBState = -1;
            fields[0].SetFocusShowKeyboard(true);
        }

        public void FocusField()
        {
            foreach (TextField field in fields)
                field.SetFocus(false);
            fields[focusIndex].SetFocus(true);
        }

        public override void Show()
        {
            GameController.ActiveDialog = this;
        }

        // Confirms: the action (when set), then the dialog closes.
        void Confirm()
        {
            if (action != null)
                action.Run();
            Dismiss();
        }

        // Closes without confirming: the close action (when set, once), then the dialog is no
        // longer the open dialog (unless the actions opened another one, as a message).
        public void Dismiss()
        {
            IUiAction close = closeAction;
            closeAction = null;
            if (close != null)
                close.Run();
            if (GameController.ActiveDialog == this)
                GameController.ActiveDialog = null;
        }

        static bool MessageBoxOver()
        {
            return GameController.MessageBox != null && GameController.MessageBox.mode != MessageBox.Closed;
        }

        public override void ProcessInput()
        {
            if (confirmState > 0)
            {
                confirmState--;
                if (confirmState == 0)
                {
                    Confirm();
                    return;
                }
            }
            int s = UiComponent.Unit;
            if (GameController.PointerPressed && GameController.HitTestIfPressed(GameController.CenterX + width / 2 - 30 * s, y, 30 * s, 30 * s))
            {
                confirmState = ConfirmFrames;
                GameController.PointerPressed = false;
            }
            foreach (TextField field in fields)
                field.Update();
            if (!MessageBoxOver())
                base.ProcessInput();
        }

        public override void OnCommand(int id)
        {
            if (id != 0)
            {
                if (GameController.CurrentScreen != null)
                    GameController.CurrentScreen.OnCommand(id);
                return;
            }
            Confirm();
        }

        public override void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            GameController.BeginScreenDraw(surface);
            ListMenu menu = ListMenu.GetInstance();
            GameController.Painter.DrawListMenu(surface, x, y, height, width, 0, menu.itemWidth, titleWidth, ListMenu.stripHeight, 1, 1,
                                                menu.tags, menu.values, title, confirmState, -1, false, false, null, 0);
            int lineHeight = UiComponent.FontHeight0;
            for (int i = 0; i < fields.Length; i++)
            {
                TextField field = fields[i];
                surface.SetClip(x + s, y, width - 8 * s, height);
                string[] label = labelLines[i];
                int labelX = System.Math.Min(field.X - GameController.Font0.MeasureString(label[0]) - 5, x + s + 5);
                int lines = label.Length < 2 || label[1] == "" ? 1 : 2;
                for (int j = 0; j < lines; j++)
                    GameController.Font0.DrawString(surface, label[j], labelX, field.Y + field.Height / 2 - lines * lineHeight / 2 + j * lineHeight, TextAlign.Left);
                field.Paint(surface);
            }
            if (!MessageBoxOver())
                base.Paint(surface);
        }

        public override void KeyPressed(int key)
        {
            foreach (TextField field in fields)
                if (field.Focused)
                    field.KeyPressed(key);
            base.KeyPressed(key);
        }

        public override void Relayout()
        {
            if (fields != null)
                Layout(fields, title, labelLines, MiddleCommand);
        }
    }
}
