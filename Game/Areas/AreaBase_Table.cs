using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The texts of the table lobby.
    public static class TableTexts
    {
        public const string Menu = "Menu";
        public const string Start = "Start";
        public const string Ready = "Ready";
        public const string NotReady = "Not ready";
        // The ready label's blink, a text of its own: the hall's soft keys take no press on a key
        // without a label, so an empty blink would let a fifth of the taps on the key go nowhere.
        public const string ReadyBlink = "- Ready -";
        public const string Wait = "Wait";
        public const string Settings = "Settings";
        public const string OwnerPick = "New owner";
        public const string Info = "Players";
        public const string Help = "Help";
        public const string Options = "Options";
        public const string Leave = "Leave";
        public const string EveryoneReady = "Everyone must be ready before the game can start.";
        public const string LeaveDuringGame = "The game is still running. Leave the table?";
        public const string TableValueNotNumber = "Table value is not a number";
        public const string TextSent = "The table text was sent.";
        public const string ValueItem = "Table value";
        public const string ChoiceItem = "Table size";
        public const string TextItem = "Table password";
        public const string ValuePrompt = "The table's value";
        public const string TextPrompt = "The table's password";
        public static readonly string[] Choices = { "Two", "Three", "Four" };
    }

    // The table the player sits at: its state lives in statics, one copy shared by every area
    // instance, so that it survives switching between them. The room and table bytes are the
    // area bytes (CurrentMap, CurrentZone); the seats are the members list (Members).
    public partial class AreaBase
    {
        public const int AnchorTop = 0, AnchorLeft = 1, AnchorBottom = 2, AnchorRight = 3;

        public static bool IsPlaying;
        public static bool IsWaitingForResult;
        public static bool IsRoundSettled;
        public static int OwnerId;
        public static int TableValue;
        public static sbyte PlayerSeat;
        public static long TimerEnd;
        public static long TimerNow;
        public static int TimerSeconds;
        public static int ReadyCooldown;
        // Seat index -> anchor index (0 top, 1 left, 2 bottom, 3 right).
        public static int[] SeatAnchorMap = new int[4];
        // The four anchors: x, y, kind.
        public static int[][] SeatAnchors = { new int[3], new int[3], new int[3], new int[3] };
        public static SpeechBubble NoticeBubble;

        public static SoftCommand MenuCommand, CommandOne, StartCommand, CommandThree, CommandFour, ReadyCommand, WaitCommand;

        // The participant whose turn it is, -1 nobody.
        public int TurnId = -1;

        public static sbyte RoomId { get { return CurrentMap; } set { CurrentMap = value; } }
        public static sbyte TableId { get { return CurrentZone; } set { CurrentZone = value; } }
        public static int SeatCount { get { return TableMode; } set { TableMode = value; } }
        public static ObjectList Objects { get { return Members; } }

        public static int LocalId()
        {
            GameCharacter player = GameSettings.Player;
            return player != null ? player.id : int.MinValue;
        }

        static int Scale() { return UiComponent.Unit == 2 ? 2 : 1; }

        // The seat's participant; a seat entry that is not a GameCharacter is an invalid cast.
        public static GameCharacter Seat(int i) { return (GameCharacter)Members.Get(i); }

        public AreaBase()
        {
            TurnId = -1;
            ApplyLayout();
            MenuCommand = SoftCommand.CreateWithId(TableTexts.Menu, 0);
            CommandOne = SoftCommand.CreateWithId(TableTexts.Settings, 1);
            StartCommand = SoftCommand.CreateWithId(TableTexts.Start, 2);
            CommandThree = SoftCommand.CreateWithId(TableTexts.Info, 3);
            CommandFour = SoftCommand.CreateWithId(TableTexts.Options, 4);
            ReadyCommand = SoftCommand.CreateWithId(TableTexts.Ready, 5);
            WaitCommand = SoftCommand.CreateWithId(TableTexts.Wait, 6);
        }

        // Card size and the seat anchors for the screen size; seats move to them during a game.
        // The controller's call after a size change: the layout anew (the board view of
        // five-in-a-row follows the screen once the login's keyboard has gone).
        public void Relayout() { ApplyLayout(); }

        public virtual void ApplyLayout()
        {
            int s = Scale();
            CardWidth = s == 2 ? 144 : 72;
            CardHeight = s == 2 ? 194 : 97;
            int w = GameController.ScreenWidth, h = GameController.ScreenHeight, cx = w / 2, cy = h / 2;
            SeatAnchors = new int[][] {
                new int[] { cx, 55 * s, 2 },
                new int[] { 13 * s, cy - 20, 0 },
                new int[] { cx, h - 5 * s, 2 },
                new int[] { w - 13 * s, cy - 20, 1 },
            };
            if (IsPlaying || IsWaitingForResult)
                PlaceSeatObjects();
        }

        // The seats to anchors so that the local player sits at the bottom; with exactly two
        // occupied seats the other one (and every empty one) is at the top.
        public void AssignSeatPositions()
        {
            int occupied = 0, other = -1, me = LocalId();
            for (int i = 0; i < SeatCount; i++)
            {
                GameCharacter seat = Seat(i);
                seat.SetDirection(0);
                if (seat.id != -1)
                {
                    occupied++;
                    if (seat.id != me)
                        other = i;
                }
            }
            int[] map = new int[SeatCount];
            if (occupied == 2)
            {
                map[PlayerSeat] = AnchorBottom;
                map[other] = AnchorTop;
            }
            else
            {
                int a = AnchorBottom;
                for (int k = PlayerSeat; k < PlayerSeat + SeatCount; k++)
                {
                    int seat = k > SeatCount - 1 ? k - SeatCount : k;
                    map[seat] = a;
                    a = a + 1 < SeatCount ? a + 1 : 0;
                }
            }
            SeatAnchorMap = map;
        }

        // Every occupied seat to its anchor.
        public virtual void PlaceSeatObjects()
        {
            // A relayout may come before the table's seats arrive: only the seats there move.
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                seat.verticalOffset = 0;
                seat.SetDirection(0);
                seat.UpdateMotion(seat.state);
                int anchor = SeatAnchorMap[i];
                int[] at = SeatAnchors[anchor];
                seat.x = seat.targetX = at[0];
                seat.y = seat.targetY = at[1];
                seat.facing = seat.restFacing = anchor == AnchorBottom || anchor == AnchorRight ? MapWalker.faceBack : MapWalker.faceLead;
            }
        }

        // The handlers' table receivers, the same at every table: the server's table (8) joins
        // it, its confirmation of a ready toggle (16) sets the mark, a participant's text (9, 52)
        // is a bubble over its seat, and the game-end and notice texts (22, 23, 25, a member
        // leaving during a game) are the round-end message.
        public virtual void OnMembers(sbyte map, sbyte zone, int owner, int value, ObjectList members)
        {
            JoinTable(map, zone, owner, value, members);
        }

        public virtual void SetMemberState(int id, bool flag) { SetReady(id, flag); }

        public virtual void ShowSeatText(int id, string text) { ShowChatBubble(id, text); }

        public virtual void ShowAreaMessage(string text) { ShowRoundEnd(text); }

        // The server's table: area bytes, owner, value, seats; the player's own seat.
        public virtual void JoinTable(sbyte room, sbyte table, int owner, int value, ObjectList seats)
        {
            // Every seat is read before anything changes: a list shorter than the seat count
            // (the runtime's index error) or an entry that is not a participant (its invalid
            // cast) leaves the table as it was.
            for (int i = 0; i < SeatCount; i++)
                ((GameCharacter)seats.Get(i)).GetType();
            LoadMarkImages();
            RoomId = room;
            TableId = table;
            TableValue = value;
            if (Members != null && Members != seats)
                Members.Clear();
            Members = seats;
            SetOwner(owner);
            // Up to the player's own seat: facing forward, seated, the pose of its motion.
            int me = LocalId();
            for (int i = 0; i < SeatCount; i++)
            {
                GameCharacter seat = Seat(i);
                seat.facing = MapWalker.faceLead;
                seat.SetDirection(2);
                seat.UpdateMotion(seat.state);
                if (seat.id == me)
                {
                    PlayerSeat = (sbyte)i;
                    break;
                }
            }
            AssignSeatPositions();
            // The card tables' frames are loaded for a card table and dropped for the others.
            IUiPainter painter = GameController.Painter;
            if (painter != null)
            {
                if (TableListScreen.AreaKind == 1)
                    painter.LoadSpriteFrames();
                else
                    painter.ReleaseSpriteFrames();
            }
        }

        public static GameCharacter FindSeat(int id)
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == id)
                    return seat;
            }
            return null;
        }

        public static int SeatIndexOf(int id)
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
                if (Seat(i).id == id)
                    return i;
            return -1;
        }

        public static bool IsTableOwner() { return OwnerId == LocalId(); }

        public static void SetOwner(int id)
        {
            OwnerId = id;
            GameCharacter seat = FindSeat(id);
            if (seat != null)
                seat.areaFlag = true;
        }

        public static void ClearReadyMarks()
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
                Seat(i).areaFlag = false;
        }

        // The server's confirmation of a ready toggle: the only place the ready mark changes.
        public void SetReady(int id, bool ready)
        {
            GameCharacter seat = FindSeat(id);
            if (seat == null)
                return;
            seat.areaFlag = ready;
            if (!OverlayScreen.IsActive)
            {
                seat.verticalOffset = (sbyte)(ready ? -8 : 0);
                seat.SetDirection(ready ? 2 : 0);
            }
        }

        public static void ShowWaitCommand()
        {
            if (Current == null)
                return;
            Current.MiddleCommand = WaitCommand;
            Current.RightCommand = null;
        }

        // The lobby's soft commands: start for the owner (blinking once every seat is filled and
        // ready), ready or not ready for the others.
        public virtual void UpdateLobbyCommands()
        {
            int frame = GameController.FrameCounter % 10;
            bool blank = frame == 8 || frame == 9;
            int me = LocalId();
            ObjectList seats = Members;
            if (OwnerId == me)
            {
                SoftCommand start = StartCommand;
                if (MiddleCommand != WaitCommand)
                {
                    MiddleCommand = start;
                    start.Label = TableTexts.Start;
                }
                bool allReady = true;
                // Per frame: a seat list shorter than the seat count (a table still being
                // joined) is read only as far as it goes.
                int n = SeatCount, count = seats.Count();
                for (int i = 0; i < n && i < count; i++)
                {
                    GameCharacter seat = (GameCharacter)seats.Get(i);
                    if (seat.id == -1 || (seat.id != me && !seat.areaFlag))
                    {
                        allReady = false;
                        break;
                    }
                }
                if (allReady && blank)
                    start.Label = "";
                return;
            }
            if (IsWaitingForResult)
                return;
            SoftCommand ready = ReadyCommand;
            MiddleCommand = ready;
            ready.Label = TableTexts.Ready;
            // The seat that holds the local player, none when the table does not seat it.
            GameCharacter player = FindSeat(me);
            if (player == null)
                return;
            if (player.areaFlag)
            {
                ready.Label = TableTexts.NotReady;
                MiddleCommand = ReadyCooldown == 0 ? ready : null;
            }
            else if (blank)
                ready.Label = TableTexts.ReadyBlink;
        }

        // The two-seat games' commands: the lobby's outside a game; the move command on the
        // player's turn during one; the game timer runs out.
        public void UpdatePlayCommands()
        {
            if (!IsPlaying)
                UpdateLobbyCommands();
            else
            {
                MiddleCommand = TurnId == LocalId() ? CommandFour : null;
                RightCommand = null;
                LeftCommand = OverlayScreen.IsActive ? MenuCommand : null;
            }
            if (TimerEnd != 0)
            {
                TimerNow = GameController.NowMillis();
                if (TimerNow > TimerEnd)
                    TimerEnd = 0;
            }
        }

        // The per-frame step of the table: the ready cooldown, the seats' poses, the notice bubble.
        public override void Update()
        {
            if (OverlayScreen.IsActive && OverlayScreen.Panel != null && OverlayScreen.Panel.IsOpen)
                OverlayScreen.Panel.Animate();
            if (ReadyCooldown > 0)
                ReadyCooldown--;
            if (!IsPlaying)
                LeftCommand = OverlayScreen.IsActive ? MenuCommand : null;
            StepSeats();
            if (NoticeBubble != null && NoticeBubble.Tick())
                NoticeBubble = null;
        }

        // The seated participants animate; in the lobby (not in hall mode, not while the
        // information command is offered) the owner and the ready ones sit raised, the others
        // stand. A seat list still shorter than the seat count is stepped as far as it goes.
        void StepSeats()
        {
            bool lobby = !OverlayScreen.IsActive && !IsPlaying && !IsWaitingForResult && MiddleCommand != CommandThree;
            ObjectList seats = Members;
            for (int i = 0, n = SeatCount, count = seats.Count(); i < n && i < count; i++)
            {
                GameCharacter seat = (GameCharacter)seats.Get(i);
                if (seat.id == -1)
                    continue;
                seat.StepAnimation();
                if (!lobby)
                    continue;
                if ((seat.id == OwnerId || seat.areaFlag) && (seat.state == 0 || seat.state == 2))
                {
                    seat.SetDirection(2);
                    seat.verticalOffset = -8;
                }
                else
                {
                    seat.verticalOffset = 0;
                    if (seat.state == 2)
                        seat.SetDirection(0);
                }
            }
        }

        // Asks the server to change the ready state; the mark follows the server's answer.
        // Nothing when the table does not seat the player (the seat index may still be the one
        // of a table before) or while its figure walks.
        public virtual void ToggleReady()
        {
            GameCharacter own = FindSeat(LocalId());
            if (own == null || own.state == 1)
                return;
            bool ready = !own.areaFlag;
            if (ready)
                ReadyCooldown = 100;
            ShowWaitCommand();
            GameController.ShowLoading();
            AreaRequests.GetInstance().SendCmd16(ready);
        }

        // The owner's start: every other occupied seat must be ready and at least one must be.
        public void RequestStart()
        {
            int ready = 0, notReady = 0, me = LocalId();
            for (int i = 0; i < SeatCount; i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1 || seat.id == me)
                    continue;
                if (seat.areaFlag)
                    ready++;
                else
                    notReady++;
            }
            if (ready == 0 || notReady > 0)
            {
                GameController.ShowMessage(TableTexts.EveryoneReady);
                return;
            }
            if (Current is MainArea)
            {
                Current.MiddleCommand = WaitCommand;
                Current.RightCommand = null;
            }
            else
                GameController.ShowLoading();
            GameRequests.GetInstance().SendCmd20(RoomId, TableId);
        }

        public virtual void OnCommandThree() { }
        public virtual void OnCommandFour() { }

        public override void OnCommand(int id)
        {
            AreaBase current = Current ?? this;
            switch (id)
            {
            case 0: OpenMenu(); break;
            case 1: current.ShowListPopup(); break;
            case 2: current.RequestStart(); break;
            case 3: current.OnCommandThree(); break;
            case 4: current.OnCommandFour(); break;
            case 5: current.ToggleReady(); break;
            case 50:
                current.OnCommandThree();
                current.ShowListPopup();
                IsPlaying = false;
                current.TurnId = -1;
                TimerSeconds = 0;
                break;
            case 100:
                SendTableValue(DialogText());
                break;
            case 101:
                GameRequests.GetInstance().SendCmd18(RoomId, TableId, DialogText());
                GameController.ShowMessage(TableTexts.TextSent);
                break;
            }
        }

        // The text typed in the controller's text-entry dialog (empty without one).
        static string DialogText()
        {
            TextPromptDialog dialog = GameController.TextEntryDialog;
            return dialog != null ? dialog.GetText() ?? "" : "";
        }

        // The shared list popup becomes the open box.
        public void ShowListPopup()
        {
            ListPopup.GetInstance().Show();
        }

        // The typed table value: a whole non-negative number goes to the server; other text sends
        // nothing and logs one line.
        public static void SendTableValue(string text)
        {
            int value;
            if (!int.TryParse(text, System.Globalization.NumberStyles.AllowLeadingSign, System.Globalization.CultureInfo.InvariantCulture, out value))
            {
                DebugLog.LogValue(TableTexts.TableValueNotNumber + " 100");
                return;
            }
            if (value < 0)
                return;
            GameController.HideMessageBox();
            GameRequests.GetInstance().SendCmd19(RoomId, TableId, value);
        }

        // The menu codes for this table: settings and owner's pick for the owner outside a game,
        // participant information with company, then help, options and leave.
        public static int[] MenuCodes()
        {
            int n = 0;
            for (int i = 0; i < SeatCount; i++)
                if (Seat(i).id != -1)
                    n++;
            System.Collections.Generic.List<int> codes = new System.Collections.Generic.List<int>();
            if (IsTableOwner() && !IsPlaying)
            {
                codes.Add(1);
                if (n > 1)
                    codes.Add(2);
            }
            if (n > 1)
                codes.Add(3);
            codes.Add(6);
            codes.Add(4);
            codes.Add(5);
            return codes.ToArray();
        }

        public override void OpenMenu()
        {
            string[] labels = { "", TableTexts.Settings, TableTexts.OwnerPick, TableTexts.Info, TableTexts.Options, TableTexts.Leave, TableTexts.Help };
            ObjectList list = new ObjectList();
            foreach (int code in MenuCodes())
                list.Add(SoftCommand.CreateWithId(labels[code], (sbyte)code));
            ShowCommandList(list);
        }

        // The last list of commands a menu of the table showed (the tests read it).
        public static ObjectList LastCommandList;

        // In hall mode in the hall's area menu (at the left), else in the controller's popup.
        public static void ShowCommandList(ObjectList commands)
        {
            LastCommandList = commands;
            if (OverlayScreen.IsActive && OverlayScreen.Panel != null)
                OverlayScreen.Panel.Show(commands, 0);
            else if (GameController.PopupMenu != null)
                GameController.PopupMenu.ShowSlidePanel(commands, 0);
        }

        public virtual void OnMenuCommand(int code)
        {
            switch (code)
            {
            case 1: OpenSettingsMenu(); break;
            case 2: OpenSeatMenu(true); break;
            case 3: OpenSeatMenu(false); break;
            case 4: OptionDialog.GetInstance().OpenFor(Current ?? this); break;
            case 5: LeaveTable(); break;
            case 6:
                GameController.ShowLoading();
                GameRequests.GetInstance().SendCmd34(LocalId());
                break;
            case 10: KeyboardInput.Open(TableTexts.ValuePrompt, 1, "", new TableValueInputAction()); break;
            case 11:
            {
                ObjectList list = new ObjectList();
                for (int i = 0; i < 3; i++)
                    list.Add(new SoftCommand(TableTexts.Choices[i], new ChoiceValueAction(i + 2)));
                ShowCommandList(list);
                break;
            }
            case 12: KeyboardInput.Open(TableTexts.TextPrompt, 2, "", new TableTextEntry()); break;
            }
        }

        // The popup's and the hall panel's chosen entry.
        public override void OnMenuItem(int code) { OnMenuCommand(code); }

        // Code 1: the table value, the choice (not in area kind 0) and the table text.
        public static void OpenSettingsMenu()
        {
            ObjectList list = new ObjectList();
            list.Add(SoftCommand.CreateWithId(TableTexts.ValueItem, 10));
            if (TableListScreen.AreaKind != 0)
                list.Add(SoftCommand.CreateWithId(TableTexts.ChoiceItem, 11));
            list.Add(SoftCommand.CreateWithId(TableTexts.TextItem, 12));
            ShowCommandList(list);
        }

        // Codes 2 and 3: one command per other occupied seat, the owner's pick by display name,
        // the information by name.
        public static void OpenSeatMenu(bool ownerPick)
        {
            ObjectList list = new ObjectList();
            int me = LocalId();
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1 || seat.id == me)
                    continue;
                if (ownerPick)
                    list.Add(new SoftCommand(seat.shortName ?? seat.name, new OwnerPickAction(seat.id)));
                else
                    list.Add(new SoftCommand(seat.name, new ParticipantInfoAction(seat)));
            }
            ShowCommandList(list);
        }

        // Whether leaving now asks first: only while a game runs that the player still takes part in.
        public static bool LeaveAsks() { return IsPlaying && !IsWaitingForResult && !IsRoundSettled; }

        public void LeaveTable()
        {
            LeaveTableAction action = new LeaveTableAction(Current ?? this);
            if (LeaveAsks())
                GameController.ShowMessageWithAction(TableTexts.LeaveDuringGame, action);
            else
                action.Run();
        }

        internal static void ResetTableForTests()
        {
            IsPlaying = IsWaitingForResult = IsRoundSettled = false;
            TimerEnd = TimerNow = 0;
            TimerSeconds = ReadyCooldown = OwnerId = TableValue = 0;
            PlayerSeat = 0;
            SeatAnchorMap = new int[4];
            NoticeBubble = null;
            ListA.Clear();
            SeatSpots.Clear();
        }

        // The end of a game: the commands go and the result waits for its OK, command 50.
        public void ShowRoundEnd(string text)
        {
            LeftCommand = null;
            MiddleCommand = null;
            GameController.ShowMessageWithId(text, 50);
        }

        public virtual void ResetTableState()
        {
            TimerEnd = TimerNow = 0;
            IsPlaying = IsWaitingForResult = IsRoundSettled = false;
        }

        // A chat line: nothing when only white space, else sent unchanged and shown over the seat.
        public void SendChat(string text)
        {
            if (text == null || text.Trim().Length == 0)
                return;
            AreaRequests.GetInstance().SendCmd9(text);
            ShowChatBubble(LocalId(), text);
        }

        public static void ShowChatBubble(int id, string text)
        {
            if (id == -1 || FindSeat(id) == null)
                return;
            ShowSpeech(text, 50, id);
        }

        public static void ShowSpeech(string text, int lifetime, int id)
        {
            if (id == -1)
            {
                if (NoticeBubble == null)
                {
                    NoticeBubble = new SpeechBubble();
                    NoticeBubble.x = GameController.CenterX;
                    NoticeBubble.y = GameController.ScreenHeight / 2 - 20;
                }
                NoticeBubble.Layout(lifetime, text);
                return;
            }
            for (int i = 0; i < Members.Count(); i++)
            {
                GameCharacter seat = Members.Get(i) as GameCharacter;
                if (seat == null || seat.id != id)
                    continue;
                if (seat.bubble == null)
                {
                    seat.bubble = new SpeechBubble();
                    seat.bubble.x = seat.x;
                    seat.bubble.y = seat.y - 45;
                }
                seat.bubble.Layout(lifetime, text);
            }
        }
    }

    // Leaving the table: 15 with the area bytes, then 7 with the room.
    public class LeaveTableAction : IUiAction
    {
        readonly AreaBase area;

        public LeaveTableAction(AreaBase area) { this.area = area; }

        public void Run()
        {
            GameController.RoomWaitFlag = 0;
            area.ResetTableState();
            AreaRequests.GetInstance().SendCmd15();
            AreaRequests.GetInstance().SendCmd7(AreaBase.RoomId);
            // A two-seat game ends for the player here: its commands go, an empty round end.
            if (AreaBase.SeatCount == 2)
                area.ShowRoundEnd("");
            GameController.ShowLoading();
        }
    }

    // The table text typed in the secure entry: 18 with the area bytes, then the sent notice.
    public class TableTextInputAction
    {
        public void Run(string text)
        {
            GameRequests.GetInstance().SendCmd18(AreaBase.RoomId, AreaBase.TableId, text);
            GameController.ShowMessage(TableTexts.TextSent);
        }
    }

    // The table value typed in the number entry.
    public class TableValueInputAction : ITextEntryListener
    {
        public void OnTextEntered(string text) { AreaBase.SendTableValue(text); }
    }

    // The table text typed in the secure entry.
    public class TableTextEntry : ITextEntryListener
    {
        public void OnTextEntered(string text) { new TableTextInputAction().Run(text); }
    }

    // A participant's information, asked for as the in-game screen asks for a selected
    // character's: the wait box with its cancel, then -22 with the participant's id; the
    // screen's answer to -22 shows the character sheet.
    public class ParticipantInfoAction : IUiAction
    {
        public readonly GameCharacter participant;

        public ParticipantInfoAction(GameCharacter participant) { this.participant = participant; }

        public void Run()
        {
            GameController.ShowMessageCancel(GameScreen.RequestText);
            ListRequests.GetInstance().SendCmdM22(participant.id);
        }
    }

    public class ChoiceValueAction : IUiAction
    {
        readonly int value;

        public ChoiceValueAction(int value) { this.value = value; }

        public void Run() { AreaRequests.GetInstance().SendCmd56(value); }
    }

    public class OwnerPickAction : IUiAction
    {
        readonly int id;

        public OwnerPickAction(int id) { this.id = id; }

        public void Run() { AreaRequests.GetInstance().SendCmd11(id, 0, 0); }
    }
}
