using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The map's other characters as the server reports them: arrivals, moves, speech, worn
    // items and values, joint actions of two characters, questions, invitations, notices and
    // the player's stat changes. A message about a character that is not on the map changes
    // nothing.
    public partial class GameScreen
    {
        // Speech from ids from here on is the server's own: a bubble, no conversation line.
        public const int ServerSpeakerId = 2000000000;
        public const int SpeechLifetime = 100;
        // Maps where nobody speaks.
        public const int SilentMapA = 24, SilentMapB = 53;
        public const string WordSeparator = " ";
        public const string SpeechSeparator = ": ";
        public const string PlusText = "+";
        public const string InvitePrefix = "";
        public const string InviteText = " invites you to join.";
        public const string InviteSuffix = " Accept?";
        public const string TradeLabel = "trades with";
        public const string PairTextA = "and ";
        public const string PairTextC = "asks for";
        public const string PairTextD = "from";

        // The map character with that id, or null (the player is one of the map's objects).
        static GameCharacter OnMap(int id)
        {
            return World.FindCharacterById(id);
        }

        static bool IsPlayer(int id)
        {
            GameCharacter player = GameSettings.Player;
            return player != null && player.id == id;
        }

        // ---- Arrivals, moves, speech -----------------------------------------------------------

        // A character joins (51) where the player stands and waits for its first move; one with
        // the same id already on the map is replaced.
        public void OnCharacterJoined(GameCharacter character)
        {
            Report("GameScreen.OnCharacterJoined", character);
            if (character == null)
                return;
            GameCharacter player = GameSettings.Player;
            if (player != null)
                character.SetPosition(player.x, player.y);
            ApplyCharacterRecord(character);
            character.SortItemsByLayer();
            character.busy = true;
            GameCharacter old = OnMap(character.id);
            if (old != null)
                World.objects.Remove(old);
            World.AddObject(character);
        }

        // A server move (54, 76): the player's own and unknown ids are ignored. A waiting arrival
        // is placed at once; an idle character queues the point.
        public void OnCharacterMoved(int id, short x, short y, sbyte facing)
        {
            Report("GameScreen.OnCharacterMoved", id, x, y, facing);
            if (IsPlayer(id))
                return;
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            if (character.busy && character.pairMode == 0)
            {
                character.SetPosition(x, y);
                character.busy = false;
            }
            // A walk state of -3 ends with the move.
            if (character.state == -3)
                character.state = 0;
            character.walkModeArg = -1;
            if (character.pairMode == 0)
            {
                SlotEntry point = new SlotEntry(x, y);
                point.Kind = facing;
                character.moveQueue.Add(point);
            }
        }

        // A character's line (55, 77): its bubble, and unless the server speaks, a line of the
        // conversation screen.
        public void OnCharacterLeft(int id, string text)
        {
            Report("GameScreen.OnCharacterLeft", id, text);
            if (World.mapId == SilentMapA || World.mapId == SilentMapB)
                return;
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            if (character.bubble != null)
                character.bubble.Layout(SpeechLifetime, text);
            else
            {
                character.bubble = new SpeechBubble();
                character.bubble.Init(SpeechLifetime, text, (sbyte)(id >= ServerSpeakerId ? 1 : 0));
            }
            if (id < ServerSpeakerId)
                ConversationScreen.GetInstance().AddSystemText(character.name + SpeechSeparator + text);
        }

        // ---- Items and values -----------------------------------------------------------------

        // -36: another character takes an item off; the player's own id does nothing.
        public void OnCmdM36(int id, short itemId)
        {
            Report("GameScreen.OnCmdM36", id, itemId);
            if (IsPlayer(id))
                return;
            GameCharacter character = OnMap(id);
            if (character == null || character.items == null)
                return;
            CharacterItem entry = GameDataCache.GetInstance().FindRecordB(character.items, itemId);
            if (entry != null)
                character.items.Remove(entry);
        }

        // -48: a map character puts an item on or takes it off. A companion record is its
        // companion: the one it has leaves the map with its figure, another one replaces it (and
        // -70 asks for the character's values). For the player the list screen, when current,
        // shows the change and the box closes.
        public void OnCmdM48(int id, short itemId)
        {
            Report("GameScreen.OnCmdM48", id, itemId);
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate record = cache.GetRecord(itemId);
            if (record != null && record.layer == GameCharacter.CompanionLayer)
            {
                if (itemId == character.companionId)
                {
                    object figure = World.FindLinkedObjectById(id);
                    if (figure != null)
                        World.objects.Remove(figure);
                    character.companionId = -1;
                }
                else
                {
                    character.SetCompanion(itemId);
                    Maps.SendCmdM70(id);
                }
            }
            else
            {
                CharacterItem worn = character.items != null ? cache.FindRecordB(character.items, itemId) : null;
                if (worn != null)
                    character.items.Remove(worn);
                else
                {
                    ItemEntry entry = new ItemEntry();
                    entry.itemId = itemId;
                    character.ReplaceItem(entry);
                    character.SortItemsByLayer();
                }
            }
            if (IsPlayer(id))
            {
                if (GameController.IsCurrent(TextListScreen.Instance))
                    TextListScreen.Instance.Refresh();
                GameSettings.ListReply = null;
                GameController.HideMessageBox();
            }
        }

        // -70: the companion value of the player or of a map character.
        public void OnCmdM70(int id, sbyte value)
        {
            Report("GameScreen.OnCmdM70", id, value);
            GameCharacter character = IsPlayer(id) ? GameSettings.Player : OnMap(id);
            if (character != null)
                character.companionValue = value;
        }

        // -82: a map character's second value.
        public void OnCmdM82(int id, short value)
        {
            Report("GameScreen.OnCmdM82", id, value);
            GameCharacter character = OnMap(id);
            if (character != null)
                character.secondValue = value;
        }

        // -85: a map character's list, counted again from 0.
        public void OnCmdM85(int id, ObjectList marks)
        {
            Report("GameScreen.OnCmdM85", id, marks);
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            character.listValue = marks;
            character.listCounter = 0;
        }

        // ---- Questions, invitations, notices, stats -------------------------------------------

        // -77: one answer per option, each sending -77 with the question, its kind and its
        // index; one to three options have a box form each, any other count shows nothing.
        public void OnCmdM77(int questionId, sbyte kind, string text, string[] options)
        {
            Report("GameScreen.OnCmdM77", questionId, kind, text, options);
            int n = options != null ? options.Length : 0;
            if (n < 1 || n > 3)
                return;
            SoftCommand[] commands = new SoftCommand[n];
            for (int i = 0; i < n; i++)
                commands[i] = new SoftCommand(options[i], new QuestionAnswerAction(questionId, kind, i));
            MessageBox box = GameController.MessageBox;
            if (n == 1)
                box.Show(text, commands[0]);
            else if (n == 2)
                box.ShowWithOptions(text, commands[0], commands[1]);
            else
                box.ShowWithThreeCommands(text, commands[0], commands[1], commands[2]);
        }

        // -68: an invitation from a map character: mode 0 asks the player, mode 1 answers at
        // once (-1 with 11).
        public void OnCmdM68(sbyte mode, int senderId)
        {
            Report("GameScreen.OnCmdM68", mode, senderId);
            GameController.HideMessageBox();
            GameCharacter sender = OnMap(senderId);
            if (sender == null)
                return;
            if (mode == 0)
                GameController.ShowMessageWithAction(InvitePrefix + sender.name + InviteText + InviteSuffix, new InviteAcceptAction(senderId));
            else if (mode == 1)
            {
                pendingInviteId = senderId;
                Games.SendCmdM1(11);
                GameController.ShowLoading();
            }
        }

        // The title and id of the conversation screen's one entry for requests.
        public const string RequestsTitle = "Requests";
        public const int RequestsEntryId = -2;

        // -21: another player's request joins the conversation screen's request entry (made
        // unread the first time) with an accept and a decline answer; the unread count grows
        // unless the conversation screen is current.
        public void OnCmdM21(GameCharacter sender, string text)
        {
            Report("GameScreen.OnCmdM21", sender, text);
            if (sender == null)
                return;
            ConversationScreen conversations = ConversationScreen.GetInstance();
            TextBox entry = conversations.FindEntryById(RequestsEntryId);
            string line = sender.name + text;
            if (entry != null)
                entry.lines.Add(line);
            else
            {
                // The action form: one row per request, its accept and decline buttons beside it.
                entry = new TextBox();
                entry.InitLines(0, 0);
                entry.id = RequestsEntryId;
                entry.title = RequestsTitle;
                entry.lines.Add(line);
                conversations.AddEntryUnread(entry);
            }
            entry.actionsA.Add(new RequestAcceptAction(sender));
            entry.actionsB.Add(new RequestDeclineAction(sender));
            if (!GameController.IsCurrent(ConversationScreen.Instance))
                unreadCount++;
        }

        // The character whose invitation was answered in mode 1; -1 none.
        public static int pendingInviteId = -1;

        // -19: the server's notice.
        public void OnCmdM19(GameCharacter sender, bool flag, string text)
        {
            Report("GameScreen.OnCmdM19", sender, flag, text);
            GameController.ShowMessage(text);
        }

        // -22: another character's sheet, or the player's changed stats as floating numbers
        // (stat bytes 6, 0, 1, 4, 2, 3; byte 5 shows nothing).
        public void OnCmdM22(int id, SevenByteRecord stats)
        {
            Report("GameScreen.OnCmdM22", id, stats);
            if (stats == null)
                return;
            if (!IsPlayer(id))
            {
                GameController.HideMessageBox();
                GameCharacter character = OnMap(id);
                if (character != null)
                    OpenCharacterSheet(character, stats);
                return;
            }
            SevenByteRecord old = GameSettings.PlayerStats ?? new SevenByteRecord();
            AddStatLine(old.b6, stats.b6);
            AddStatLine(old.b0, stats.b0);
            AddStatLine(old.b1, stats.b1);
            AddStatLine(old.b4, stats.b4);
            AddStatLine(old.b2, stats.b2);
            AddStatLine(old.b3, stats.b3);
            GameSettings.PlayerStats = stats;
        }

        // A floating number over the player for a stat that changed.
        public void AddStatLine(int oldValue, int newValue)
        {
            if (oldValue == newValue)
                return;
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            int difference = newValue - oldValue;
            string text = (difference > 0 ? PlusText : "") + difference;
            GameController.AddFloatingLabel(text, player.x, player.y - 40, -1, 0, -1);
        }

        // ---- Joint actions --------------------------------------------------------------------

        // 58: a joint action asked for (code -1: the server's text only).
        public void OnCmd58(int firstId, int secondId, short code, string text, int value, sbyte kind)
        {
            Report("GameScreen.OnCmd58", firstId, secondId, code, text, value, kind);
            if (code == -1)
            {
                GameController.ShowMessage(text);
                return;
            }
            GameCharacter player = GameSettings.Player;
            if (player != null && player.id == firstId)
            {
                if (kind == 1)
                    player.SetBalance(value);
                else if (kind == 2)
                    player.counters[2] = value;
            }
            StartPairAction(0, firstId, secondId, code, 0);
        }

        // 59: a joint action's result (code -1: the server's text only).
        public void OnCmd59(int firstId, int secondId, short code, string text, short extra)
        {
            Report("GameScreen.OnCmd59", firstId, secondId, code, text, extra);
            if (code == -1)
            {
                GameController.ShowMessage(text);
                return;
            }
            StartPairAction(1, firstId, secondId, code, extra);
        }

        // Both characters on the map and idle, else nothing. Mode 1 is a result (by code), any
        // other mode a request on a record.
        public void StartPairAction(int mode, int firstId, int secondId, int code, int extra)
        {
            GameCharacter first = OnMap(firstId), second = OnMap(secondId);
            if (first == null || second == null || first.pairMode != 0 || second.pairMode != 0)
                return;
            first.pairFirstId = second.pairFirstId = firstId;
            first.pairSecondId = second.pairSecondId = secondId;
            GameCharacter player = GameSettings.Player;
            if (player == first)
            {
                int tx = player.x >= second.x ? second.x + 15 : second.x - 15;
                player.targetX = tx;
                player.targetY = second.y;
                RequestMoveTo(tx, second.y, player.facing);
            }
            else if (player == second)
                RequestMoveTo(player.x, player.y, first.facing == MapWalker.faceLead ? MapWalker.faceBack : MapWalker.faceLead);
            if (mode == 1)
            {
                second.walkModeArg = -1;
                switch (code)
                {
                    case 100: WalkBeside(first, second); break;
                    case 101: WalkFacing(first, second); break;
                    case 102:
                        first.pairMode = second.pairMode = 12;
                        first.pairExtra = second.pairExtra = extra;
                        AddAnnouncement(first.name + WordSeparator + TradeLabel + WordSeparator + second.name);
                        break;
                    case 0:
                        first.pairMode = second.pairMode = -3;
                        AddAnnouncement(first.name + WordSeparator + PairTextA + second.name);
                        break;
                    default:
                        break;
                }
            }
            else
            {
                first.pairMode = 9;
                second.pairMode = 8;
                second.walkModeArg = -1;
                second.pairExtra = code;
                DataTemplate record = GameDataCache.GetInstance().GetRecord(code);
                string recordName = record is MapLabel ? ((MapLabel)record).name : "";
                AddAnnouncement(first.name + WordSeparator + PairTextC + WordSeparator + recordName + WordSeparator + PairTextD +
                                WordSeparator + second.name);
            }
            RestartAction(second);
            RestartAction(first);
        }

        static void RestartAction(GameCharacter character)
        {
            character.savedAction = character.action;
            character.emoteTick = 0;
        }

        public void WalkBeside(GameCharacter first, GameCharacter second)
        {
            if (second.pairMode != 0)
                return;
            StartPairWalk(first, second, -2, second.x, second.y + 5);
        }

        public void WalkFacing(GameCharacter first, GameCharacter second)
        {
            if (second.pairMode != 0)
                return;
            StartPairWalk(first, second, 11, first.x < second.x ? second.x - 20 : second.x + 20, second.y + 2);
        }

        static void StartPairWalk(GameCharacter first, GameCharacter second, int mode, int x, int y)
        {
            first.pairMode = second.pairMode = mode;
            first.moveQueue.Clear();
            second.moveQueue.Clear();
            first.partner = second;
            first.StartMove(x, y);
        }

        // ---- Chat -----------------------------------------------------------------------------

        // Marks a private line to the selected character, and a quote of its bubble.
        public const string PrivateMarker = "@";
        public const string QuoteMarker = ">";
        public const string QuoteSeparator = " <<";
        public const string QuoteEnd = ">>";

        // The chat overlay's text: blanks send nothing; a private line goes to the selected
        // character only; a quote carries its bubble's lines; everything else is an ordinary
        // line (77 in game mode 10, else 55).
        public virtual void OnTextEntered(string text)
        {
            Report("GameScreen.OnTextEntered", text);
            if (text == null || text.Trim().Length == 0)
                return;
            GameCharacter selected = selectedObject;
            if (text.IndexOf(PrivateMarker, System.StringComparison.Ordinal) >= 0)
            {
                if (selected != null)
                    Games.SendCmdM72(selected.id, text);
                return;
            }
            if (text.StartsWith(QuoteMarker, System.StringComparison.Ordinal) && selected != null && selected.bubble != null &&
                selected.bubble.lines != null && selected.bubble.lines.Length > 0)
            {
                string joined = text + QuoteSeparator;
                foreach (string line in selected.bubble.lines)
                    joined += WordSeparator + line;
                Games.SendCmdM72(selected.id, joined + QuoteEnd);
                return;
            }
            Lists.SendCmd77Or55(text);
        }
    }
}
