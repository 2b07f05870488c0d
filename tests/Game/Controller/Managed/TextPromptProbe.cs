using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The controller's text prompt dialog on the host level's controller (ControllerProbe.Reset
    // first): the server's -60 dispatched to it, text typed, its confirm button tapped, the
    // answer going over the shared transport to the game-server peer (a separator frame after
    // each case); and its layout following GameController.ApplyScreenSize.
    public static class TextPromptProbe
    {
        public static void Connect(int port)
        {
            ActionRowProbe.Connect(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        static void CloseKeyboard()
        {
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
            TextField.Shared = null;
            GameController.KeyboardRelayoutPending = false;
        }

        // One input step of the open dialog, as the controller runs it, with the pointer at
        // (x, y): 1 pressed and held, 2 released.
        static void Step(int x, int y, int what)
        {
            GameController.PointerX = x;
            GameController.PointerY = y;
            GameController.PointerPressed = GameController.PointerHeld = what == 1;
            GameController.PointerReleased = what == 2;
            if (GameController.ActiveDialog != null)
                GameController.ActiveDialog.ProcessInput();
            GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
        }

        // The server's -60 body dispatched; `typed` entered as key codes (keyboard 0) or as the
        // on-screen keyboard's text copied by an input step (keyboard 1); then a press and a
        // release on the confirm button's slot; then the separator. What the dialog showed:
        // "open <1/0> lines '<the lines joined>' label '<the field's label>' keyboard <1/0>
        // mode <m> | after confirm open <1/0>".
        public static string Prompt(sbyte[] body, string typed, int keyboard)
        {
            LoginFormExit.Leave();
            TextPromptDialog dialog = GameController.TextEntryDialog;
            string result;
            try
            {
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage(-60, body));
                result = "open " + (GameController.ActiveDialog == dialog ? 1 : 0) + " lines '" + string.Join(" ", dialog.lines) + "' label '" +
                         dialog.Field.Title + "' keyboard " + (TextField.Keyboard != null ? 1 : 0) + " mode " + dialog.Field.InputMode;
                if (keyboard != 0 && TextField.Keyboard != null)
                {
                    TextField.Keyboard.text = typed;
                    Step(0, 0, 0);
                }
                else
                {
                    foreach (char c in typed)
                        dialog.KeyPressed(c);
                }
                SlotEntry slot = GameController.SlotEntries[1];
                int x = slot.X + ScreenBase.softButtonWidth / 2, y = slot.Y + GameController.TopOffset + UiComponent.CommandBarHeight / 2;
                Step(x, y, 1);
                Step(x, y, 2);
                result += " | after confirm open " + (GameController.ActiveDialog == dialog ? 1 : 0);
            }
            finally
            {
                CloseKeyboard();
                GameController.ActiveDialog = null;
                BuilderProbe.SendSeparator();
            }
            return result;
        }

        // The prompt opened, then the screen laid out at width x height and back at the host's
        // size. Per layout (opened, after the change, after the return): {box x, y, width,
        // height, field x, y, width, whole height, centre x}.
        public static int[] Relayout(string prompt, int width, int height)
        {
            LoginFormExit.Leave();
            TextPromptDialog dialog = GameController.TextEntryDialog;
            List<int> r = new List<int>();
            try
            {
                dialog.OpenWithAction(prompt, new CommandAction(), 0, GameController.CurrentScreen);
                CloseKeyboard();
                Add(r, dialog);
                GameController.ApplyScreenSize(width, height);
                Add(r, dialog);
            }
            finally
            {
                CloseKeyboard();
                GameController.ActiveDialog = null;
                GameController.ApplyScreenSize((int)ScreenScaler.Width, (int)ScreenScaler.Height);
            }
            Add(r, dialog);
            return r.ToArray();
        }

        static void Add(List<int> r, TextPromptDialog dialog)
        {
            TextField f = dialog.Field;
            r.AddRange(new int[] { dialog.x, dialog.y, dialog.width, dialog.height, f.X, f.Y, f.Width, GameController.FullHeight, GameController.CenterX });
        }
    }
}
