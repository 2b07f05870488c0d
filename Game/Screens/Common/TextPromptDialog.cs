using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // Asks the player for one line of text: a framed box near the bottom of the screen with the
    // prompt's centred lines, a one-line field under them and the confirm command (the middle
    // one) under the field. One instance for the run, made by the controller
    // (GameController.TextEntryDialog) and laid out again on every screen-size change. The
    // server's -60 opens it (OpenWithAction, then SetFieldLabel) and its confirm action sends the
    // typed text back. Only the field-width inset (20) and the text offset (4) follow the display
    // scale; the box's own constants do not. Main thread only.
    public class TextPromptDialog : DialogBase
    {
        // The prompt broken into lines that fit the box.
        public string[] lines = new string[0];
        public readonly TextField Field;
        // The confirm action given by OpenWithAction.
        public IUiAction action;
        // The box's top-left corner and size.
        public int x, y, width, height;

        public TextPromptDialog()
        {
            Field = new TextField("", null, null);
            // A press outside leaves the focus where it is, the keyboard shows no input line of
            // its own, and the controller keeps the keyboard's area free while the field has it.
            Field.UnfocusOnOutsideTouch = false;
            Field.ShowInputLine = false;
            Field.KeyboardEntry = true;
        }

        // Opens the dialog on the prompt with the confirm action; `owner` is the screen that must
        // be current for the on-screen keyboard to open. Input mode: 0 text, 1 digits, 2 hidden.
        public void OpenWithAction(string prompt, IUiAction confirm, int inputMode, UiComponent owner)
        {
            Setup(prompt, inputMode);
            action = confirm;
            Field.Owner = owner;
            MiddleCommand = new SoftCommand(GameTexts.OkLabel, confirm);
            iPhoneKeyboard.hideInput = true;
            Show();
            Field.SetFocusShowKeyboard(true);
        }

        // The field's label: the on-screen keyboard's placeholder.
        public void SetFieldLabel(string text)
        {
            Field.Title = text ?? "";
            Show();
        }

        public string GetText()
        {
            return Field.GetText();
        }

        // Width: the prompt's width + 20, at least half the screen and at most the screen - 40.
        void Setup(string prompt, int inputMode)
        {
            UiFont font = GameController.Font0;
            string text = prompt ?? "";
            int screenWidth = GameController.ScreenWidth;
            width = screenWidth - 40;
            int measured = font.MeasureString(text) + 20;
            if (measured < width)
                width = measured;
            if (width < screenWidth / 2)
                width = screenWidth / 2;
            lines = font.SplitLines(text, width - 20) ?? new string[0];
            height = UiComponent.CommandBarHeight / 2 + 10 + Field.Height + lines.Length * UiComponent.FontHeight0 + 60;
            x = (screenWidth - width) / 2;
            y = GameController.FullHeight - height - 50;
            Field.UnfocusOnOutsideTouch = false;
            Field.Width = width - 20 * UiComponent.Unit;
            Relayout();
            Field.SetText("");
            Field.SetInputMode(inputMode);
            Show();
        }

        // The box and the field follow the bottom edge; the box keeps its height.
        public override void Relayout()
        {
            y = GameController.FullHeight - height - 50;
            Field.X = GameController.CenterX - Field.Width / 2;
            Field.Y = y + height - Field.Height - UiComponent.CommandBarHeight / 2 - 10;
        }

        // While the field has the focus no right command is offered, whoever set one.
        public override void ProcessInput()
        {
            Field.Update();
            if (Field.IsFocused())
                RightCommand = null;
            base.ProcessInput();
        }

        public override void OnCommand(int id)
        {
            if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.OnCommand(id);
        }

        public override void Paint(DrawSurface g)
        {
            int lineHeight = UiComponent.FontHeight0;
            GameController.BeginScreenDraw(g);
            GameController.Painter.DrawPanel(g, x, y, width, height, 1, -1, 1, -1);
            int ty = y + (Field.Y - y) / 2 - (lines.Length * lineHeight) / 2 + 4 * UiComponent.Unit;
            foreach (string line in lines)
            {
                GameController.Font0.DrawString(g, line, GameController.CenterX, ty, TextAlign.Centre);
                ty += lineHeight;
            }
            Field.Paint(g);
            base.Paint(g);
        }

        public override void KeyPressed(int key)
        {
            Field.KeyPressed(key);
        }

        public override void Show()
        {
            GameController.ActiveDialog = this;
        }
    }
}
