using System;
using System.Threading;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The one-method actions the response applier binds to message-box and menu commands; each
    // runs one follow-up when the player chooses its command (or, for ConnectionLostAction, on
    // a later frame from the controller's queue).

    public class RetryConnectAction : IUiAction
    {
        public void Run()
        {
            ServerSelectScreen.GetInstance().OnCommand(0);
        }
    }

    // A loss away from the login form and the address screen, one frame later: the map view
    // back to zoom 100, the game screen's pause reset (which closes the transport), the text,
    // and command 0 to the address screen.
    public class ConnectionLostAction : IUiAction
    {
        public void Run()
        {
            try
            {
                ScriptHost.DiagnosticText += NetTexts.TrailAction;
                MapCamera camera = MapCamera.GetInstance();
                camera.zoom = 100.0f;
                GameScreen.GetInstance().ResumeAfterPause();
                GameController.ShowMessage(NetTexts.ConnectionLost);
                ServerSelectScreen.GetInstance().OnCommand(0);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }
    }

    public class SmsSentAction : IUiAction
    {
        readonly string prefix, body, recipient;

        public SmsSentAction(string prefix, string body, string recipient)
        {
            this.prefix = prefix;
            this.body = body;
            this.recipient = recipient;
        }

        public void Run()
        {
            GameController.ShowMessage(NetTexts.SmsSent);
            LoginScreen form = LoginScreen.GetInstance();
            GameRequests.GetInstance().SendCmd57(prefix + body + NetTexts.SmsSeparator + form.ExtraText, recipient);
            form.ExtraText = "";
        }
    }

    public class SmsFailedAction : IUiAction
    {
        readonly string text, recipient;

        public SmsFailedAction(string text, string recipient)
        {
            this.text = text;
            this.recipient = recipient;
        }

        public void Run()
        {
            GameController.ShowMessage(NetTexts.SmsFailedStart + text + NetTexts.Separator + recipient);
        }
    }

    // Opens only web addresses (GameSettings.OpenUrl refuses every other scheme with a log line).
    public class OpenLinkAction : IUiAction
    {
        readonly string url;

        public OpenLinkAction(string url)
        {
            this.url = url;
        }

        public void Run()
        {
            GameSettings.OpenUrl(url);
        }
    }

    public class LogoutAction : IUiAction
    {
        public void Run()
        {
            GameSettings.GameMode = 8;
            MessageDispatcher.GetInstance().SubHandler = null;
            NetTransport.GetInstance().Disconnect();
            LoginScreen.GetInstance().Show();
            if (GameController.PopupMenu != null)
                GameController.PopupMenu.OpenFlag = 0;
            if (GameController.SharedList != null)
                GameController.SharedList.Clear();
            DataTables.LoadedVersion = -1;
        }
    }

    public class ConfirmResultAction : IUiAction
    {
        public void Run()
        {
            GameRequests.GetInstance().SendCmdM53(1);
            GameController.ShowLoading();
        }
    }

    public class SendSmsAction : IUiAction
    {
        readonly string text, recipient;

        public SendSmsAction(string text, string recipient)
        {
            this.text = text;
            this.recipient = recipient;
        }

        public void Run()
        {
            GameSettings.SendConfiguredSms(text, recipient, new SmsOkNoticeAction(), new SmsFailNoticeAction());
        }
    }

    public class SmsOkNoticeAction : IUiAction
    {
        public void Run()
        {
            GameController.ShowMessage(GameTexts.SmsSentText);
        }
    }

    public class SmsFailNoticeAction : IUiAction
    {
        public void Run()
        {
            GameController.ShowMessage(GameTexts.SmsFailedText);
        }
    }

    // A page of the choice menu: from the page cache when it holds it, else asked with -59.
    public class PageChoiceAction : IUiAction
    {
        readonly int a;
        readonly sbyte b;
        readonly int index;

        public PageChoiceAction(int index, int a, sbyte b)
        {
            this.index = index;
            this.a = a;
            this.b = b;
        }

        public void Run()
        {
            string key = a + NetTexts.KeySeparator + b + NetTexts.KeySeparator + index;
            if (!ScrollListScreen.GetInstance().ShowCached(key))
                GameRequests.GetInstance().SendCmdM59(a, b, index);
        }
    }

    public class TextEntryAction : IUiAction
    {
        readonly int a;
        readonly sbyte b;

        public TextEntryAction(int a, sbyte b)
        {
            this.a = a;
            this.b = b;
        }

        public void Run()
        {
            GameRequests.GetInstance().SendCmdM60(a, b, GameController.TextEntryDialog.GetText());
            GameController.HideMessageBox();
        }
    }

    // Reloads the loading screen's current entry of the asset set with -93.
    public class ReloadAction : IUiAction
    {
        readonly sbyte b;

        public ReloadAction(sbyte b)
        {
            this.b = b;
        }

        public void Run()
        {
            AssetLoadingScreen loading = AssetLoadingScreen.GetInstance();
            LoadEntry entry = (LoadEntry)loading.Entries.Get(loading.CurrentIndex);
            GameController.ShowLoading();
            GameScreen.pendingKind = entry.kind;
            GameScreen.pendingSet = b;
            GameRequests.GetInstance().SendCmdM93(b, entry.kind);
        }
    }
}
