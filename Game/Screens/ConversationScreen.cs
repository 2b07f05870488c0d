using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The screen of private conversations: one conversation (a TextBox) per partner after the
    // system conversation (always the first) and, once other players sent requests, the request
    // conversation; they are the tabs of the shared strip menu, the shown one's lines scroll in
    // its text area and one shared input field writes to the partner of the shown tab. Private
    // messages land here whether the screen is shown or not (the unread count of the map
    // screen's menu button grows while it is not). One instance for the run until the
    // connection's loss drops it; entered only through Open, which remembers the screen to go
    // back to. Main thread only.
    public partial class ConversationScreen : ScreenBase
    {
        // The tab titles and texts of the screen.
        public const string SystemTitle = "System";
        public const string SendLabel = "Send";
        public const string ConversationStartText = "Conversation with ";
        // A message from this sender opens a tab that takes no input and sends nothing.
        public const string NoticeSenderName = "Notice";
        // Between a speaker's name and the text: the one the map screen's speech lines use.
        public const string NameSeparator = GameScreen.SpeechSeparator;
        // A sent text containing the marker goes out as -72 with the whole conversation after
        // the conversation separator.
        public const string ReportMarker = "#report";
        public const string ConversationSeparator = " || ";
        // The send command's id, and the field's length limit.
        public const sbyte SendCommandId = 3;
        public const int InputLength = 40;

        // Null until GetInstance; the connection's loss sets it back to null.
        public static ConversationScreen Instance;
        // The one input field of all conversations.
        public static TextField inputField;

        // The conversations in tab order (TextBox); element 0 is the system conversation.
        public ObjectList entries;
        // Shown again when the screen is left; null while it is not open.
        public ScreenBase returnScreen;
        public TextBox systemEntry;
        // One title per entry, same order; rebuilt whenever the list changes.
        public string[] titles;
        // Index of the shown conversation.
        public int current;
        // The shown conversation takes input: the field is painted, updated and gets the keys.
        public bool inputVisible;

        public static ConversationScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ConversationScreen();
            return Instance;
        }

        // Whether the box is the shown conversation of the screen while the screen is current.
        public static bool IsShownEntry(TextBox box)
        {
            ConversationScreen screen = Instance;
            return screen != null && box != null && GameController.IsCurrent(screen) && screen.entries != null && screen.current >= 0 &&
                   screen.current < screen.entries.Count() && screen.entries.Get(screen.current) == box;
        }

        public ConversationScreen()
        {
            entries = new ObjectList();
            inputVisible = true;
            inputField = new TextField("", this, new ConversationSendAction());
            inputField.ShowInputLine = false;
            inputField.KeyboardEntry = true;
            inputField.X = 14 * UiComponent.Unit;
            Layout();
            inputField.SetFocus(true);
            inputField.MaxLength = InputLength;
            CreateSystemEntry();
            systemEntry.extraHeight += 20;
            systemEntry.LayoutInMenu();
            entries.Add(systemEntry);
            RebuildTitles();
            current = 0;
            ShowCurrent();
        }

        public void CreateSystemEntry()
        {
            systemEntry = new TextBox();
            systemEntry.Init(SystemTitle, -1, null, null, false);
        }

        public TextBox CurrentEntry { get { return (TextBox)entries.Get(current); } }

        bool IsShown { get { return GameController.IsCurrent(this); } }

        static TextBox NewPerson(int id, string name)
        {
            TextBox entry = new TextBox();
            entry.Init(name, id, SoftCommand.CreateWithId(SendLabel, SendCommandId), null, true);
            return entry;
        }

        // ---- Entering and leaving ---------------------------------------------------------------

        // Shows the newest conversation; the unread count is cleared.
        public virtual void Open(ScreenBase returnTo)
        {
            returnScreen = returnTo;
            unreadCount = 0;
            current = entries.Count() - 1;
            OpenTabs();
            ListMenu.GetInstance().selected = current;
            ShowCurrent();
            inputVisible = CurrentEntry.inputEnabled;
            Layout();
            ListMenu.GetInstance().SetTitleAndSelection(CurrentEntry.title, current);
            GameController.CurrentScreen = this;
            // Shown now: the shared scroll bar takes this conversation's range.
            CurrentEntry.UpdateExtent();
        }

        // The conversation with that partner becomes the shown one, made first when there is none.
        public void OpenConversation(int id, string name)
        {
            TextBox entry = FindEntryById(id);
            if (entry == null)
            {
                entry = NewPerson(id, name);
                AddEntry(entry);
                entry.SetText(ConversationStartText + name);
            }
            current = IndexOf(entry);
            ShowCurrent();
        }

        public override void Hook()
        {
            ScreenBase back = returnScreen;
            if (back != null)
                back.Show();
            returnScreen = null;
        }

        // ---- Incoming text ------------------------------------------------------------------------

        // A private message (-6): a new partner gets a tab at the end, the notice sender one without
        // input; the line is name, separator, text.
        public void AddMessage(int id, string name, string text)
        {
            TextBox entry = FindEntryById(id);
            if (entry == null)
            {
                if (name == NoticeSenderName)
                {
                    entry = new TextBox();
                    entry.Init(name, id, null, null, false);
                }
                else
                    entry = NewPerson(id, name);
                AddEntry(entry);
            }
            else
            {
                entry.changed = true;
                if (IsShown)
                    RefreshUnreadMarks();
            }
            entry.SetFormattedText(name, text);
        }

        public void AddEntryUnread(TextBox entry)
        {
            entry.changed = true;
            AddEntry(entry);
        }

        public void AddSystemText(string text)
        {
            systemEntry.SetText(text);
        }

        public void AddEntry(TextBox entry)
        {
            entries.Add(entry);
            RebuildTitles();
            if (!IsShown)
                return;
            ListMenu menu = ListMenu.GetInstance();
            menu.SetItemCount(entries.Count());
            RefreshUnreadMarks();
            OpenTabs();
            menu.selected = current;
        }

        public TextBox FindEntryById(int id)
        {
            for (int i = 0; i < entries.Count(); i++)
            {
                TextBox entry = (TextBox)entries.Get(i);
                if (entry.id == id)
                    return entry;
            }
            return null;
        }

        public TextBox GetEntry(int index)
        {
            return (TextBox)entries.Get(index);
        }

        int IndexOf(TextBox entry)
        {
            for (int i = 0; i < entries.Count(); i++)
                if (entries.Get(i) == entry)
                    return i;
            return -1;
        }

        // ---- Sending ------------------------------------------------------------------------------

        // The field's text to the shown conversation's partner (nothing for an empty field): with
        // the marker as -72 carrying the conversation, else as -6; the own line is added either way.
        public void Send()
        {
            string t = inputField.GetText();
            if (string.IsNullOrEmpty(t))
                return;
            TextBox entry = CurrentEntry;
            GameCharacter player = GameSettings.Player;
            string line = (player != null ? player.name : "") + NameSeparator + t;
            if (t.Contains(ReportMarker))
            {
                entry.SetText(line);
                System.Text.StringBuilder payload = new System.Text.StringBuilder(t).Append(ConversationSeparator);
                for (int i = 0; i < entry.lines.Count(); i++)
                    payload.Append((string)entry.lines.Get(i));
                Requests.SendCmdM72(entry.id, payload.ToString());
                inputField.SetText("");
            }
            else
            {
                Requests.SendCmdM6(entry.id, t);
                inputField.SetText("");
                entry.SetText(line);
            }
        }

        // The builder the screen sends through; tests set their own.
        internal static GameRequests requests;
        static GameRequests Requests { get { return requests ?? GameRequests.GetInstance(); } }

        // ---- Tabs ---------------------------------------------------------------------------------

        // The strip menu's close mark on the shown tab: the system tab leaves the screen, any other
        // tab is closed.
        public void CloseCurrentConversation()
        {
            if (CurrentEntry == systemEntry)
                Hook();
            else
                RemoveConversation(CurrentEntry);
        }

        public void RemoveConversation(TextBox entry)
        {
            entries.Remove(entry);
            RebuildTitles();
            if (current >= entries.Count())
                current = entries.Count() - 1;
            OpenTabs();
            ListMenu.GetInstance().selected = current;
            RefreshUnreadMarks();
            ShowCurrent();
            OnLayoutChanged();
        }

        // Another tab by delta, wrapping at both ends, shown at its end at once.
        public void SwitchConversation(int delta)
        {
            SaveUnsentText();
            current += delta;
            if (current < 0)
                current = entries.Count() - 1;
            else if (current >= entries.Count())
                current = 0;
            ShowCurrent();
            TextBox entry = CurrentEntry;
            entry.UpdateExtent();
            TextBox.shownScroll = TextBox.targetScroll = TextBox.maxScroll;
            OpenTabs();
            ListMenu.GetInstance().ScrollTo(current);
        }

        public void ShowCurrent()
        {
            TextBox entry = CurrentEntry;
            entry.changed = false;
            MiddleCommand = entry.centerCommand;
            RightCommand = entry.rightCommand;
            if (MiddleCommand != null)
                inputField.SetText(entry.unsentText);
            inputVisible = entry.inputEnabled;
            entry.Reset();
            if (IsShown)
                ListMenu.GetInstance().SetTitleAndSelection(entry.title, current);
        }

        public void SaveUnsentText()
        {
            CurrentEntry.unsentText = inputField.GetText();
        }

        public void RebuildTitles()
        {
            titles = new string[entries.Count()];
            for (int i = 0; i < titles.Length; i++)
                titles[i] = ((TextBox)entries.Get(i)).title;
        }

        // The strip menu skips the selected tab itself.
        public void RefreshUnreadMarks()
        {
            ListMenu menu = ListMenu.GetInstance();
            for (int i = 0; i < entries.Count(); i++)
                menu.SetItemValue(((TextBox)entries.Get(i)).changed ? 4 : 0, i);
        }

        // The shared strip menu as this screen's tab header, the shown tab with its close mark. The
        // menu's opening clears its marks: the unread ones are put back.
        public void OpenTabs()
        {
            ListMenu menu = ListMenu.GetInstance();
            string title = CurrentEntry.title;
            menu.Open(title, GameController.ScreenWidth, GameController.FullHeight - GameController.NoticeBarHeight, entries.Count(), 0, titles);
            ListMenu.owner = Instance;
            menu.extraFlag = true;
            menu.softBState = 0;
            menu.SetCaption(title);
            menu.y = GameController.NoticeBarHeight;
            menu.selected = current;
            RefreshUnreadMarks();
        }

        // The header and the input field after a size change.
        public void Layout()
        {
            int s = UiComponent.Unit;
            if (ListMenu.owner == this && entries.Count() > 0)
            {
                OpenTabs();
                CurrentEntry.Reset();
            }
            inputField.Y = GameController.FullHeight - inputField.Height - 4 * s - 8 * s;
            inputField.Width = GameController.ScreenWidth - 28 * s;
        }
    }

    // The on-screen keyboard's close on the conversation field sends its text.
    public class ConversationSendAction : CommandAction
    {
        public override void Run()
        {
            ConversationScreen.GetInstance().Send();
        }
    }
}
