using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The conversation screen on the host level's controller. Each case starts with no
    // conversation screen, no unread messages, the player "Mira" and a plain screen current (the
    // map screen's place: "map"; the map screen itself is "game"); its steps run one after the other and each answers the state
    // after it. Private messages come through the dispatcher's -6 row; what the screen sends goes
    // through the shared builders over the shared transport to the game-server peer, and the
    // separator frame (BuilderProbe.SeparatorCommand) ends each case. Steps:
    //   msg <id> <name> <text...>   the server's private message (-6)
    //   open                        the map screen's messages command
    //   talk <id> <name>            the conversation with that character, opened over the current screen
    //   ring <id> <name> | ring -   the ring menu's code 12 with that character selected, or none
    //   key <code>                  a game key to the current screen
    //   type <text>                 one key per character to the current screen
    //   cmd <id>                    a command id to the screen
    //   menu <id>                   a menu command id to the screen
    //   keyboard                    the on-screen keyboard closes on the field
    //   close                       the strip menu's close mark on the shown tab
    //   tap <x> <y>                 a press and, a frame later, a release there, each frame the
    //                               screen's input step with the press and release flags cleared
    //                               after it, as the controller's update leaves them
    // The state: "screen S unread N tab I/C [titles] input B send L field 'T' lines [..]"; a
    // title carries '*' while its conversation is unread, ':' and its number of lines and, while
    // the screen is current, '#' and the menu's mark for it.
    public static class ConversationProbe
    {
        static readonly ScreenBase map = new ScreenBase();

        public static void Connect(int port)
        {
            TransportProbe.NameMainThread();
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().Connect("127.0.0.1", port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        public static string[] Run(string[] steps)
        {
            ScreenBase savedScreen = GameController.CurrentScreen;
            GameCharacter savedPlayer = GameSettings.Player;
            GameCharacter savedSelection = GameScreen.selectedObject;
            int savedUnread = ScreenBase.unreadCount;
            ConversationScreen.Instance = null;
            ListMenu.Instance = null;
            ScreenBase.unreadCount = 0;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.SetName("Mira");
            GameSettings.Player = player;
            GameController.CurrentScreen = map;
            List<string> states = new List<string>();
            try
            {
                foreach (string step in steps)
                {
                    Step(step);
                    states.Add(State());
                }
            }
            catch (Exception failure)
            {
                states.Add("raised " + failure.GetType().Name + ": " + failure.Message);
            }
            BuilderProbe.SendSeparator();
            ConversationScreen.Instance = null;
            ListMenu.Instance = null;
            TextField.Shared = null;
            GameController.CurrentScreen = savedScreen;
            GameSettings.Player = savedPlayer;
            GameScreen.selectedObject = savedSelection;
            ScreenBase.unreadCount = savedUnread;
            return states.ToArray();
        }

        static void Step(string step)
        {
            string[] words = step.Split(new[] { ' ' }, 4);
            ConversationScreen screen = ConversationScreen.Instance;
            switch (words[0])
            {
                case "msg":
                {
                    ByteWriter body = new ByteWriter();
                    body.WriteInt(int.Parse(words[1]));
                    body.WriteString(words[2]);
                    body.WriteString(words.Length > 3 ? words[3] : "");
                    MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)-6, body.ToArray()));
                    break;
                }
                case "open":
                    GameScreen.GetInstance().OpenMessages();
                    break;
                case "talk":
                {
                    ConversationScreen conversations = ConversationScreen.GetInstance();
                    conversations.OpenConversation(int.Parse(words[1]), words[2]);
                    conversations.Open(GameController.CurrentScreen);
                    break;
                }
                case "ring":
                {
                    GameCharacter selected = null;
                    if (words[1] != "-")
                    {
                        selected = new GameCharacter();
                        selected.id = int.Parse(words[1]);
                        selected.SetName(words[2]);
                    }
                    GameScreen.selectedObject = selected;
                    RadialMenuScreen.GetInstance().OnMenuItem(12);
                    break;
                }
                case "key":
                    GameController.CurrentScreen.KeyPressed(int.Parse(words[1]));
                    break;
                case "type":
                    foreach (char c in step.Substring(5))
                        GameController.CurrentScreen.KeyPressed(c);
                    break;
                case "cmd":
                    screen.OnCommand(int.Parse(words[1]));
                    break;
                case "menu":
                    screen.OnMenuItem(int.Parse(words[1]));
                    break;
                case "keyboard":
                    ConversationScreen.inputField.KeyboardClosedAction.Run();
                    break;
                case "close":
                    screen.CloseCurrentConversation();
                    break;
                case "tap":
                {
                    int x = int.Parse(words[1]), y = int.Parse(words[2]);
                    GameController.OnPointerPressed(x, y);
                    screen.ProcessInput();
                    GameController.PointerPressed = GameController.PointerReleased = false;
                    GameController.OnPointerReleased(x, y);
                    screen.ProcessInput();
                    GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                    break;
                }
                default:
                    throw new ArgumentException("no such step: " + step);
            }
        }

        static string State()
        {
            ConversationScreen screen = ConversationScreen.Instance;
            ScreenBase shown = GameController.CurrentScreen;
            string name = shown == map ? "map" : shown != null && shown == screen ? "conversation" : shown != null && shown == GameScreen.Instance ? "game" : "other";
            StringBuilder text = new StringBuilder("screen ").Append(name).Append(" unread ").Append(ScreenBase.unreadCount);
            if (screen == null)
                return text.Append(" no conversations").ToString();
            text.Append(" tab ").Append(screen.current).Append('/').Append(screen.entries.Count()).Append(" [");
            ListMenu menu = ListMenu.GetInstance();
            for (int i = 0; i < screen.entries.Count(); i++)
            {
                TextBox entry = screen.GetEntry(i);
                text.Append(i > 0 ? ", " : "").Append(entry.title).Append(entry.changed ? "*" : "").Append(':').Append(entry.lines.Count());
                if (shown == screen)
                    text.Append('#').Append(menu.values != null && i < menu.values.Length ? menu.values[i].ToString() : "-");
            }
            TextBox current = screen.CurrentEntry;
            SoftCommand send = screen.MiddleCommand;
            text.Append("] input ").Append(screen.inputVisible).Append(" send ").Append(send == null ? "-" : send.Label + "/" + send.Id);
            text.Append(" field '").Append(ConversationScreen.inputField.GetText()).Append("' lines [");
            for (int i = 0; i < current.lines.Count(); i++)
                text.Append(i > 0 ? ", '" : "'").Append((string)current.lines.Get(i)).Append('\'');
            return text.Append(']').ToString();
        }
    }
}
