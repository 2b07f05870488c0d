using System;
using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The small read-only popup of text lines: a framed panel just above the soft-key bar with
    // one close command in the middle of the bar. The areas and the area-object handler fill it
    // from server data (GetInstance, SetItems, Show); the player reads the lines and closes it.
    // One shared instance, dropped by its close command so that the next opening builds a fresh
    // one. Nothing here is multiplied by the display scale. Main thread only.
    public class ListPopup : DialogBase
    {
        // The shared popup; null until first use and again after the close command ran.
        internal static ListPopup instance;
        // Tests see the fills and openings (name, values); null in the game.
        internal static Action<string, object[]> Observer;

        // The lines (strings), one per line in list order.
        public ObjectList items;
        // The panel's y, computed at the start of every paint and then the running line position.
        public int top;
        // The panel's height, set by SetItems.
        public int height;

        public ListPopup()
        {
            MiddleCommand = new SoftCommand(GameTexts.OkLabel, new CloseListPopupAction());
        }

        public static ListPopup GetInstance()
        {
            if (instance == null)
                instance = new ListPopup();
            return instance;
        }

        // The panel is sized by font 0's line height although the lines are spaced by font 2's.
        public void SetItems(ObjectList list)
        {
            if (Observer != null)
                Observer("ListPopup.SetItems", new object[] { list });
            items = list;
            height = list.Count() * GameController.Font0.LineHeight() + 2 * UiComponent.LayoutValueA + 10;
        }

        // Only the soft-key bar reacts; the lines take no touches and the base step is not run.
        public override void ProcessInput()
        {
            GameController.Painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
        }

        public override void Paint(DrawSurface g)
        {
            IUiPainter painter = GameController.Painter;
            int reserve = UiComponent.LayoutValueB != 0 ? UiComponent.LayoutValueB : ScreenBase.softBarSize;
            top = GameController.ScreenHeight - reserve - height - 10;
            painter.DrawListPanel(g, 8, top, GameController.ScreenWidth - 16, height, 0);
            UiFont font = GameController.Font2;
            int lineHeight = font.LineHeight();
            top = top + UiComponent.LayoutValueA + 5 - lineHeight / 2;
            for (int i = 0; i < items.Count(); i++)
            {
                font.DrawString(g, (string)items.Get(i), 40, top + 3, TextAlign.Left);
                top += lineHeight;
            }
            GameController.BeginScreenDraw(g);
            painter.DrawBottomBar(g);
            painter.DrawSoftKeys(g, LeftCommand, MiddleCommand, RightCommand);
        }

        public override void Show()
        {
            if (Observer != null)
                Observer("ListPopup.Show", new object[0]);
            // Its close key is drawn from the painter's soft-key pictures, which only the hall
            // has loaded: a list opened at a table reached by a map's door (the duel's result
            // list) loads them first.
            UiPainter painter = GameController.Painter as UiPainter;
            if (painter != null && painter.pictures.softKeySheet == null)
                painter.LoadSharedImages();
            GameController.ActiveDialog = this;
        }
    }

    // The list popup's close command: the open dialog closes and the shared popup is dropped.
    public class CloseListPopupAction : CommandAction
    {
        public override void Run()
        {
            GameController.HideMessageBox();
            ListPopup.instance = null;
        }
    }
}
