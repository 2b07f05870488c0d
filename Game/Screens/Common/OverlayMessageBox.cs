using Game.Areas;
using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The message box of the overlay presentation: while OverlayScreen.IsActive every show of
    // the shared MessageBox comes here. A panel above the soft-key bar with the lines in font 11
    // and up to three soft keys. One instance, made by the painters' LoadSharedImages and kept in
    // OverlayScreen.HallMessageBox (ReleaseSharedImages drops it). Main thread only.
    public class OverlayMessageBox : DialogBase
    {
        public string[] lines = new string[0];
        public int panelHeight;
        // The player's millisecond tick count when the text was set.
        public long shownAt;
        // False while a loading text waits out its first half second.
        public bool visible;

        public void SetMessage(string text, SoftCommand left, SoftCommand centre, SoftCommand right)
        {
            int s = ScreenScaler.Density;
            UiFont font = GameController.Font11;
            if (font != null)
                lines = font.SplitLines(text ?? "", GameController.ScreenWidth - 200 * s);
            else
                lines = new string[] { text ?? "" };
            LeftCommand = left;
            MiddleCommand = centre;
            RightCommand = right;
            visible = text != GameTexts.WaitingText;
            shownAt = GameController.NowMillis();
            panelHeight = lines.Length >= 5 && font != null ? lines.Length * font.LineHeight() + 20 * s : 90 * s;
        }

        // Makes the box the open dialog.
        public override void Show()
        {
            GameController.ActiveDialog = this;
        }

        public override void ProcessInput()
        {
            GameController.Painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginScreenDraw(surface);
            if (!visible)
            {
                if (GameController.NowMillis() - shownAt > 500)
                    visible = true;
                return;
            }
            int s = ScreenScaler.Density;
            int top = GameController.ScreenHeight - panelHeight - 30 + 5 * UiComponent.Unit;
            IUiPainter painter = GameController.Painter;
            painter.DrawPopupBox(surface, 80 * s, top, GameController.ScreenWidth - 160 * s, panelHeight);
            UiFont font = GameController.Font11;
            if (font != null)
            {
                int lh = font.LineHeight();
                for (int i = 0; i < lines.Length; i++)
                    font.DrawString(surface, lines[i], GameController.CenterX, top + (panelHeight - lines.Length * lh) / 2 + i * lh, TextAlign.Centre);
            }
            GameController.BeginScreenDraw(surface);
            painter.DrawBottomBar(surface);
            painter.DrawSoftKeys(surface, LeftCommand, MiddleCommand, RightCommand);
        }

        // As the message box's, except that -1 only closes.
        public override void OnCommand(int id)
        {
            if (id == -2)
                GameScreen.GetInstance().ShowTimeoutChoice();
            else if (id == -1)
                GameController.ActiveDialog = null;
            else if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.OnCommand(id);
        }
    }
}
