using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The action of both login fields (run when the on-screen keyboard closes on them): try to
    // log in.
    public class LoginFieldAction : CommandAction
    {
        public override void Run()
        {
            LoginScreen.GetInstance().TryLogin();
        }
    }

    // Sends a code the player confirmed (-55 with 4), connecting first when not connected.
    public class ConfirmedSendAction : CommandAction
    {
        public readonly string text;

        public ConfirmedSendAction(string text)
        {
            this.text = text;
        }

        public override void Run()
        {
            if (!NetTransport.GetInstance().IsConnected())
            {
                GameController.ShowWaitMessage(LoginTexts.Connecting);
                GameController.StartConnection();
            }
            else
                GameController.ShowLoading();
            GameRequests.GetInstance().SendCmdM55(4, text);
        }
    }

    // The login menu's code keyboard: a code that is not empty is confirmed and sent.
    public class MenuCodeListener : ITextEntryListener
    {
        public readonly LoginScreen screen;

        public MenuCodeListener(LoginScreen screen)
        {
            this.screen = screen;
        }

        public void OnTextEntered(string text)
        {
            if (!string.IsNullOrEmpty(text))
                screen.ConfirmAndSend(text);
        }
    }

    // The code command's number keyboard: a code that is not empty connects and goes out as -30.
    public class CodeEntryListener : ITextEntryListener
    {
        public void OnTextEntered(string text)
        {
            if (string.IsNullOrEmpty(text))
                return;
            GameController.ShowWaitMessage(LoginTexts.CodeSending);
            GameController.StartConnection();
            GameRequests.GetInstance().SendCmdM30Variant2(text);
        }
    }

    // The server list menu's code keyboard: as the login menu's.
    public class ServerMenuCodeListener : ITextEntryListener
    {
        public void OnTextEntered(string text)
        {
            if (!string.IsNullOrEmpty(text))
                LoginScreen.GetInstance().ConfirmAndSend(text);
        }
    }
}
