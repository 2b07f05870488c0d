using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The conversation screen's frame: touches on the tab header and in the text area, the
    // commands, the keys (the tab keys, then the input field) and its paint.
    public partial class ConversationScreen
    {
        // A tapped tab is shown; then the shown conversation scrolls or takes its option choice.
        public override void ProcessInput()
        {
            int n = ListMenu.GetInstance().HandleTouch();
            if (n != 0)
            {
                SwitchConversation(n);
                GameController.PointerPressed = false;
            }
            CurrentEntry.HandleInput();
        }

        public override void OnLayoutChanged()
        {
            int k = current;
            OpenTabs();
            current = k;
            ListMenu.GetInstance().selected = k;
            TextBox entry = CurrentEntry;
            entry.LayoutInMenu();
            entry.UpdateExtent();
        }

        public override void OnCommand(int id)
        {
            switch (id)
            {
                case 1:
                    ListRequests.GetInstance().SendCmd77Or55(inputField.GetText());
                    inputField.SetText("");
                    break;
                case 2:
                case 4:
                    Hook();
                    break;
                case 3:
                    Send();
                    break;
                case 10:
                    if (CurrentEntry != systemEntry)
                        RemoveConversation(CurrentEntry);
                    break;
            }
        }

        public override void OnMenuItem(int id)
        {
            if (id == 2)
                Hook();
            else if (id == 10 && CurrentEntry != systemEntry)
                RemoveConversation(CurrentEntry);
        }

        // -3 and -4 switch tabs; the fire key (return on a desktop, which has no on-screen
        // keyboard whose closing sends) runs the shown conversation's send command; every key
        // then goes to the field while the conversation takes input.
        public override void KeyPressed(int code)
        {
            if (code == -3)
                SwitchConversation(-1);
            else if (code == -4)
                SwitchConversation(1);
            else if (code == FireKey && MiddleCommand != null)
                ExecuteCommand(MiddleCommand);
            if (inputVisible)
                inputField.KeyPressed(code);
        }

        // The game key of the fire button (return).
        public const int FireKey = -5;

        public override void Update()
        {
            ListMenu.GetInstance().UpdateScroll();
            if (inputVisible)
                inputField.Update();
        }

        // A black band behind the header, the header, the shown conversation below it and the
        // input field while it takes input.
        public override void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            GameController.BeginScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, 50);
            ListMenu.GetInstance().Paint(surface);
            surface.Translate(0, 40 * s + GameController.NoticeBarHeight);
            CurrentEntry.Paint(surface);
            if (inputVisible)
            {
                GameController.BeginScreenDraw(surface);
                inputField.Paint(surface);
            }
        }
    }
}
