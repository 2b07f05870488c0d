using System;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // Turns the login, notice, prompt and payment replies the dispatcher has read into what the
    // player sees (message boxes with their commands, menus, prompts, floating rewards) and
    // switches the client state (GameSettings.GameMode), which decides the installed
    // second-level handler and what is asked next. Also the two connection outcomes the
    // listener reports. Main thread only; failures are the dispatcher's to log, except the
    // loss's reset steps, which log their own and go on.
    public class ResponseApplier
    {
        // Set by the game behaviour's pause hook when the game resumed without a connection and
        // asked the address screen to connect again; cleared by an accepted login and by a loss.
        public static byte resumedOffline;
        // Set when a link offer is shown; cleared by a state message while the state is 9.
        public static byte linkOffered;

        readonly MessageDispatcher dispatcher;
        // 1 once a connect failure has been shown.
        public byte failureShown;

        public ResponseApplier(MessageDispatcher dispatcher)
        {
            this.dispatcher = dispatcher;
        }

        // ---- Connection outcomes ----

        public void OnConnected()
        {
        }

        // The first failure offers a retry; every later one is a plain notice.
        public void OnConnectFailed()
        {
            MirelEngine.Debug.Log("No connection to the game server: the notice is shown");
            if (failureShown == 0)
                GameController.ShowMessageWithAction(NetTexts.ConnectFailed, new RetryConnectAction());
            else
                GameController.ShowMessage(NetTexts.ConnectFailedAgain);
            failureShown = 1;
        }

        // Logged out (state 8) with the menus, panels and lists reset; the text is shown at
        // once on the login form and the address screen, else on a later frame by
        // ConnectionLostAction (which also resets the map view and the transport).
        public void OnConnectionLost()
        {
            MirelEngine.Debug.Log("The connection to the game server was lost: logged out");
            try
            {
                GameController.HideMessageBox();
                GameSettings.GameMode = 8;
                if (GameController.PopupMenu != null)
                    GameController.PopupMenu.OpenFlag = 0;
                OptionDialog.PendingObject = null;
                ConversationScreen.Instance = null;
                DetailScreen.PendingObject = null;
                if (GameController.SharedList != null)
                    GameController.SharedList.Clear();
                GameController.OverlayPanel = null;
                ChatInputPanel.IsOpen = false;
                DataTables.LoadedVersion = -1;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            ScriptHost.DiagnosticText += NetTexts.TrailLost;
            ScreenBase current = GameController.CurrentScreen;
            bool formCurrent = current != null && (current == LoginScreen.Instance || current == ServerSelectScreen.Instance);
            if (!formCurrent)
            {
                GameController.Enqueue(new ConnectionLostAction());
                ScriptHost.DiagnosticText += NetTexts.TrailQueued + resumedOffline + NetTexts.TrailEnd;
            }
            else
            {
                ScriptHost.DiagnosticText += NetTexts.TrailShown + resumedOffline + NetTexts.TrailEnd;
                GameController.ShowMessage(NetTexts.ConnectionLost);
            }
            resumedOffline = 0;
        }

        // ---- Replies ----

        public void ShowNotice(string text)
        {
            GameController.ShowMessage(text);
        }

        public void ShowText(string text)
        {
            GameController.ShowMessage(text);
        }

        // After the player record (-4): the name again from the login form, a new icon cache,
        // the data handler installed, the catalogue (or the overview grid), and -70.
        public void ApplyLoginAccepted()
        {
            resumedOffline = 0;
            GameSettings.Player.SetName(LoginScreen.GetInstance().FirstFieldText);
            GameDataCache cache = GameDataCache.GetInstance();
            cache.ReplaceIconCache();
            DataRecordHandler.Install();
            DebugLog.LogValue("Login accepted, pending data " + GameDataCache.PendingCount);
            if (GameDataCache.PendingCount == -1)
                MapRequests.GetInstance().SendCmdM11();
            else
                GameScreen.GetInstance().LoadOverviewGrid();
            MapRequests.GetInstance().SendCmdM70(GameSettings.Player.id);
        }

        // The SMS text is prefix + body + separator + the login form's extra text.
        public void ApplySmsOrder(string body, bool send, string prefix, string recipient)
        {
            GameController.HideMessageBox();
            if (!send)
                return;
            string text = prefix + body + NetTexts.SmsSeparator + LoginScreen.GetInstance().ExtraText;
            GameSettings.SendConfiguredSms(text, recipient, new SmsSentAction(prefix, body, recipient), new SmsFailedAction(text, recipient));
        }

        // A private message (-6: sender id, name, text) joins the conversation screen; it counts as
        // unread unless that screen is shown.
        public void ApplyOptionPrompt(int a, string b, string c)
        {
            ConversationScreen conversations = ConversationScreen.GetInstance();
            if (GameController.CurrentScreen != conversations)
                ScreenBase.unreadCount++;
            conversations.AddMessage(a, b, c);
        }

        public void ApplyStatusText(string text)
        {
            GameController.AddNotice(text);
        }

        // The box in mode 0 with the open command and a second command (id -1) for the main
        // screen's listener.
        public void ApplyLinkOffer(string text, string url)
        {
            MessageBox box = GameController.MessageBox;
            box.SetMode(0);
            box.ShowWithOptions(text, new SoftCommand(NetTexts.OpenLinkLabel, new OpenLinkAction(url)),
                                SoftCommand.CreateWithListener(NetTexts.LaterLabel, -1, GameScreen.returnTarget));
            linkOffered = 1;
        }

        public void ApplyInfo(string text, bool logout)
        {
            if (logout)
                GameController.ShowMessageOk(text, new LogoutAction());
            else
                GameController.ShowMessage(text);
        }

        // The shop's offers (TextRow each) open the shop over the current screen.
        public void ApplyTextList(ObjectList rows)
        {
            ObjectList entries = new ObjectList();
            for (int i = 0; i < rows.Count(); i++)
                entries.Add(ShopOffer.FromRow((TextRow)rows.Get(i)));
            ShopScreen shop = ShopScreen.GetInstance();
            shop.SetItems(entries);
            shop.Open(GameController.CurrentScreen);
            GameController.HideMessageBox();
        }

        // The client state: only with a second-level handler installed does a state install
        // the next handler and ask for what it needs.
        public void ApplyState(sbyte state)
        {
            DebugLog.LogValue("Client state " + state);
            int previous = GameSettings.GameMode;
            if (previous == 9)
                linkOffered = 0;
            if (dispatcher.SubHandler != null)
            {
                switch (state)
                {
                case 3:
                    AreaMessageHandler.Install();
                    GameScreen.GetInstance().OnAreaState();
                    break;
                case 8:
                    EnterDataState();
                    break;
                case 9:
                    GameScreenMessageHandler.Install();
                    if (OverlayScreen.IsActive)
                    {
                        OverlayScreen.GetInstance().Show();
                        GameController.HideMessageBox();
                    }
                    else if (previous == 3)
                        ListRequests.GetInstance().SendCmd50(GameScreen.lastList, -1);
                    else if (GameScreen.pendingMap != -1)
                        GameScreen.GetInstance().ResumePendingMap();
                    else
                        GameScreen.GetInstance().ShowOverview();
                    break;
                case 10:
                    ItemMessageHandler.Install();
                    if (DataTables.LoadedVersion == -1)
                        ItemRequests.GetInstance().SendCmd51();
                    else if (FarmScreen.produce == null)
                        ItemRequests.GetInstance().SendCmd60();
                    else
                    {
                        ListRequests.GetInstance().SendCmd50(25, 0);
                        FarmScreen.OnStockLoaded();
                        FarmScreen.GetInstance().RequestFarm(GameSettings.Player.id, false);
                    }
                    break;
                case 11:
                    ScreenAltMessageHandler.Install();
                    World.mapId = -1;
                    ListRequests.GetInstance().SendCmd50(21, 0);
                    if (GameScreen.pendingArea != -1)
                    {
                        GameController.ShowLoading();
                        MapRequests.GetInstance().SendCmdM67(0);
                    }
                    break;
                }
            }
            GameSettings.GameMode = state;
        }

        void EnterDataState()
        {
            DataRecordHandler.Install();
            if (GameScreen.pendingMap == -1)
            {
                GameScreen.GetInstance().LoadOverviewGrid();
                GameController.HideMessageBox();
                return;
            }
            GameController.World.EnterMap(GameScreen.pendingMap + 57, 1);
            // Map 57 in the newcomer lessons: the fourth lesson starts with its first step for
            // the screen to return to (closing the grid there goes on with the next step).
            if (GameController.TutorialFlag && World.mapId == 57)
            {
                TutorialGuide guide = new TutorialGuide();
                GameController.Guide = guide;
                guide.NextStepFourthLesson(GameScreen.returnTarget);
            }
            GameSettings.Player.SetAction(4);
            GameController.HideMessageBox();
        }

        // A floating text of a non-zero amount at the player; kind 1 is the balance, kind 2 the
        // player's second counter.
        public void ApplyReward(int amount, sbyte kind)
        {
            GameCharacter player = GameSettings.Player;
            if (amount != 0)
                GameController.AddFloatingAmount(amount, player.x, player.y, -1, -1);
            if (kind == 1)
                player.SetBalance(player.GetBalance() + amount);
            else if (kind == 2)
                player.counters[2] += amount;
        }

        public void ApplyResult(sbyte done, string text)
        {
            if (done != 0)
                GameController.ShowMessage(text);
            else
                GameController.ShowMessageWithAction(text, new ConfirmResultAction());
        }

        public void ApplySmsPrompt(string text, string smsText, string recipient)
        {
            GameController.ShowMessageWithAction(text, new SendSmsAction(smsText, recipient));
        }

        public void ApplyChoiceMenu(int a, sbyte b, string[] texts, short[] numbers)
        {
            PopupMenu menu = GameController.PopupMenu;
            if (menu.IsOpen || menu.IsSliding)
            {
                menu.OpenFlag = 0;
                menu.SlidingFlag = 0;
            }
            GameController.HideMessageBox();
            ObjectList commands = new ObjectList();
            for (int i = 0; i < texts.Length; i++)
                commands.Add(new SoftCommand(texts[i], new PageChoiceAction(i, a, b)));
            menu.Open(commands, 0, numbers);
        }

        public void ApplyListPrompt(int a, sbyte b, string title, sbyte option)
        {
            TextPromptDialog dialog = GameController.TextEntryDialog;
            dialog.OpenWithAction(title, new TextEntryAction(a, b), option, GameController.CurrentScreen);
            dialog.SetFieldLabel(title);
        }
    }
}
