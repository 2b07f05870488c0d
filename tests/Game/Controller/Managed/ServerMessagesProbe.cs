using System;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The map screen's server side on the host level's controller. Its requests go to a
    // recording transport; the player (id 7) stands at (100, 100) of a 20 x 10 floor map shown
    // as map 26 (a tile sheet loaded), with Bren (id 8, idle, wearing item 41) at (200, 100);
    // the recording screen is current and game mode 9 is set. Each case answers one line of what
    // it changed: what was sent, the box, the map's objects and the values it set.
    public static class ServerMessagesProbe
    {
        public const int PlayerId = 7, BrenId = 8, Stranger = 99;
        static RecordingTransport transport;

        internal static GameCharacter Reset(int mode)
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            ControllerProbe.Reset();
            transport = new RecordingTransport();
            GameScreen.listRequests = new ListRequests(transport);
            GameScreen.mapRequests = new MapRequests(transport);
            GameScreen.gameRequests = new GameRequests(transport);
            GameScreen.Observer = null;
            GameScreen.pendingMap = -1;
            GameScreen.pendingArea = -1;
            GameScreen.pendingInviteId = -1;
            GameScreen.selectedObject = null;
            GameScreen.mapNumber = 26;
            GameScreen.fishingLines.Clear();
            GameScreen.customDecorationImages = null;
            GameSettings.GameMode = mode;
            GameSettings.PlayerStats = new SevenByteRecord();
            GameController.TutorialFlag = false;
            GameController.MapReady = 1;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            ArrivalVehicle.busy = 0;
            WorldMapScreen.selectedPlace = 0;
            // The position an exit saved, which request 50 carries.
            World.savedX = 0;
            World.savedY = 0;
            GameCharacter player = NewCharacter(PlayerId, "Mira", 100, 100);
            GameSettings.Player = player;
            World.mapWidth = 20;
            World.mapHeight = 10;
            World.tileCodes = new sbyte[200];
            World.cellGraphics = new short[200];
            for (int i = 0; i < 200; i++)
                World.tileCodes[i] = 80;
            World.mapId = 26;
            World.customMapId = -1;
            World.loadedSheetVariant = -1;
            World.selectedObject = null;
            World.tileSheet = new SpriteSheet(GameImage.Create(24, 24), 24, 24);
            World.objects = new ObjectList();
            World.effects = new ObjectList();
            World.AddObject(player);
            GameCharacter bren = NewCharacter(BrenId, "Bren", 200, 100);
            ItemEntry cap = new ItemEntry();
            cap.itemId = 41;
            bren.AddItem(cap);
            World.AddObject(bren);
            GameScreen.GetInstance().announcements.Clear();
            GameScreen.GetInstance().announceTimer = 0;
            return player;
        }

        internal static GameCharacter NewCharacter(int id, string name, int x, int y)
        {
            GameCharacter character = new GameCharacter();
            character.id = id;
            character.SetName(name);
            character.SetPosition(x, y);
            return character;
        }

        internal static void Restore()
        {
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.Observer = null;
            World.mapId = 26;
            ControllerProbe.Reset();
        }

        internal static string Sent()
        {
            string text = string.Join(" ", transport.Sent.ToArray());
            transport.Sent.Clear();
            return text.Length == 0 ? "nothing" : text;
        }

        internal static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            StringBuilder text = new StringBuilder(box.mode == MessageBox.Waiting ? "waiting '" : "box '").Append(box.text).Append('\'');
            foreach (SoftCommand command in new[] { box.LeftCommand, box.MiddleCommand, box.RightCommand })
            {
                text.Append(" | ");
                if (command == null)
                    text.Append('-');
                else
                    text.Append(command.Label).Append('/').Append(command.Action != null ? command.Action.GetType().Name : "id " + command.Id);
            }
            return text.ToString();
        }

        internal static GameCharacter Bren() { return World.FindCharacterById(BrenId); }

        // The objects of the map in order: "id@x,y" for characters.
        static string Objects()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                GameCharacter c = World.objects.Get(i) as GameCharacter;
                text.Append(i > 0 ? " " : "").Append(c != null ? c.id + "@" + c.x + "," + c.y : World.objects.Get(i).GetType().Name);
            }
            return text.ToString();
        }

        static string CharacterState(GameCharacter c)
        {
            if (c == null)
                return "gone";
            StringBuilder items = new StringBuilder();
            for (int i = 0; c.items != null && i < c.items.Count(); i++)
                items.Append(i > 0 ? "," : "").Append(((ItemEntry)c.items.Get(i)).itemId);
            return c.id + "@" + c.x + "," + c.y + " items [" + items + "] mode " + c.pairMode + " busy " + c.busy + " queue " + c.moveQueue.Count() +
                   " companion " + c.companionValue + " second " + c.secondValue + " list " + (c.listValue != null ? c.listValue.Count() : -1) + " bubble " +
                   (c.bubble != null ? string.Join("/", c.bubble.lines) : "-") + " pair " + c.pairFirstId + "," + c.pairSecondId;
        }

        // Everything a message about a character can change: the map, both characters, the box,
        // the requests, the announcements.
        static string Everything()
        {
            return Objects() + " | " + CharacterState(GameSettings.Player) + " | " + CharacterState(Bren()) + " | " + Box() + " | " + Sent() + " | " +
                   GameScreen.GetInstance().announcements.Count() + " announcements";
        }

        // ---- Map entry -------------------------------------------------------------------------

        // 50 for map `number` with variant and the entry (300, 120) and one character (id 9 at
        // 60, 80), case: "shown" the map shown is 26 with its sheet, "tutorial" the same in
        // tutorial mode, "other screen" the recording screen current, "other map" map 3 shown,
        // "new player" the player not on the map shown, whose sheet is not loaded.
        // Answers the map number,
        // the map, the selection, the player's place, the lists, the current screen, what was
        // sent and the box.
        public static string MapEntry(int number, int variant, string setup)
        {
            GameCharacter player = Reset(9);
            GameController.TutorialFlag = setup == "tutorial";
            if (setup == "other map")
                World.mapId = 3;
            // The first entry after the login: a new player, not on the login form's map, whose
            // sheet is gone, so the same map loads again.
            if (setup == "new player")
            {
                World.objects.Remove(player);
                World.tileSheet = null;
                World.loadedSheetVariant = 0;
            }
            GameScreen.selectedObject = Bren();
            World.selectedObject = Bren();
            GameScreen.fishingLines.Add(new object());
            World.effects.Add(new MapObject());
            MapCamera.GetInstance().x = 33;
            if (setup != "other screen")
                GameScreen.GetInstance().Show();
            ObjectList characters = new ObjectList();
            GameCharacter visitor = NewCharacter(9, "Vera", 60, 80);
            visitor.facing = 2;
            characters.Add(visitor);
            GameCharacter self = NewCharacter(PlayerId, "Mira", 0, 0);
            characters.Add(self);
            string result;
            try
            {
                GameScreen.GetInstance().OnEnterMap((sbyte)number, (sbyte)variant, 300, 120, characters);
                GameCharacter entered = World.FindCharacterById(9);
                result = "map " + GameScreen.mapNumber + " world " + World.mapId + " selected " + (GameScreen.selectedObject != null ? "yes" : "no") + "," +
                         (World.selectedObject != null ? "yes" : "no") + " camera " + (MapCamera.GetInstance().x == 33 ? "kept" : "moved") + " player " +
                         player.x + "," + player.y + " objects " + Objects() + " fishing " + GameScreen.fishingLines.Count() + " effects " + World.effects.Count() +
                         " visitor facing " + (entered != null ? entered.restFacing + " target " + entered.targetX + "," + entered.targetY : "-") + " current " +
                         (GameController.IsCurrent(GameScreen.GetInstance()) ? "game" : "other") + " ready " + GameController.MapReady + " | " + Sent() + " | " + Box();
            }
            finally
            {
                GameController.TutorialFlag = false;
            }
            Restore();
            return result;
        }

        // Records of the data cache for the entry's people: 51 a worn item of kind 50 whose
        // variant (byte C) is 2, 52 one of kind 10; the cache's records as they were come back
        // with the returned value.
        static DataTemplate[] WithVariantRecords()
        {
            DataTemplate[] kept = GameDataCache.Templates;
            DataTemplate[] records = new DataTemplate[60];
            MapLabel body = new MapLabel();
            body.id = 51;
            body.layer = 50;
            body.byteC = 2;
            records[51] = body;
            MapLabel hat = new MapLabel();
            hat.id = 52;
            hat.layer = 10;
            records[52] = hat;
            GameDataCache.Templates = records;
            return kept;
        }

        static GameCharacter Wearing(int id, string name, int x, int y, params short[] items)
        {
            GameCharacter character = NewCharacter(id, name, x, y);
            foreach (short item in items)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = item;
                character.AddItem(entry);
            }
            return character;
        }

        static string Items(GameCharacter c)
        {
            StringBuilder items = new StringBuilder();
            for (int i = 0; c.items != null && i < c.items.Count(); i++)
                items.Append(i > 0 ? "," : "").Append(((ItemEntry)c.items.Get(i)).itemId);
            return items.ToString();
        }

        // 50 for map `number` (entry point 300, 120) with Vera (id 9 at 60, 80, wearing 51 and
        // 52) and a map object (kind 5 at 40, 50). Setup: "kept" the map shown is `number` with
        // its sheet; "exit" also an exit of it saved (150, 60); "lesson" lesson mode (the map
        // loads again), "lesson started" with the first and second lessons at step 1. Answers
        // the objects, the map object's aim and kind, Vera's variant and items, the player's
        // place, the saved exit, the lesson steps (first, second, sixth) with the current guide,
        // and whether track 81 started.
        public static string EntryExtras(int number, string setup)
        {
            GameCharacter player = Reset(9);
            World.mapId = number;
            World.savedX = setup == "exit" ? 150 : -1;
            World.savedY = setup == "exit" ? 60 : -1;
            GameController.TutorialFlag = setup.StartsWith("lesson");
            TutorialGuide.FirstStep = setup == "lesson started" ? 1 : 0;
            TutorialGuide.SecondStep = setup == "lesson started" ? 1 : 0;
            TutorialGuide.SixthStep = 0;
            // The second lesson's points, as its first step left them.
            TutorialGuide.Points = TutorialGuide.SecondPoints;
            GameController.Guide = null;
            bool newer = ScriptHost.NewerDevice;
            ScriptHost.NewerDevice = true;
            SoundBank.Init();
            DataTemplate[] records = WithVariantRecords();
            GameScreen.GetInstance().Show();
            ObjectList characters = new ObjectList();
            GameCharacter visitor = Wearing(9, "Vera", 60, 80, 51, 52);
            characters.Add(visitor);
            AreaObjectRecord item = new AreaObjectRecord();
            item.Init(0, 3, 0);
            item.x = 40;
            item.y = 50;
            characters.Add(item);
            string result;
            try
            {
                GameScreen.GetInstance().OnEnterMap((sbyte)number, 0, 300, 120, characters);
                SoundEntry track = SoundBank.Sounds != null ? (SoundEntry)SoundBank.Sounds[81] : null;
                result = "objects " + Objects() + " | item aim " + item.targetX + "," + item.targetY + " kind " + item.kind + " | vera variant " + visitor.variant +
                         " items [" + Items(visitor) + "] | player " + player.x + "," + player.y + " saved " + World.savedX + "," + World.savedY +
                         " | lessons " + TutorialGuide.FirstStep + "," + TutorialGuide.SecondStep + "," + TutorialGuide.SixthStep + " guide " +
                         (GameController.Guide != null ? "new" : "none") + " | music 81 " + (track != null && track.lastPlayTime != 0 ? "started" : "no");
            }
            finally
            {
                GameController.TutorialFlag = false;
                GameController.Guide = null;
                TutorialGuide.FirstStep = TutorialGuide.SecondStep = TutorialGuide.SixthStep = 0;
                TutorialGuide.Points = null;
                GameDataCache.Templates = records;
                SoundBank.Reset();
                ScriptHost.NewerDevice = newer;
                World.savedX = World.savedY = 0;
            }
            Restore();
            return result;
        }

        // A character joining (51) with Bren's id, wearing 51 and 52: its variant and its items.
        public static string ArrivalRecord()
        {
            Reset(9);
            DataTemplate[] records = WithVariantRecords();
            GameCharacter newcomer = Wearing(BrenId, "Bren", 5, 5, 51, 52);
            GameScreen.GetInstance().OnCharacterJoined(newcomer);
            string result = "variant " + newcomer.variant + " items [" + Items(newcomer) + "]";
            GameDataCache.Templates = records;
            Restore();
            return result;
        }

        // A server move for Bren in walk state `state` (walk-mode argument 5 before; busy when
        // set): his walk state and walk-mode argument afterwards.
        public static string MoveState(int state, bool busy)
        {
            Reset(9);
            GameCharacter bren = Bren();
            bren.state = (sbyte)state;
            bren.walkModeArg = 5;
            bren.busy = busy;
            GameScreen.GetInstance().OnCharacterMoved(BrenId, 150, 90, 0);
            string result = "state " + bren.state + " arg " + bren.walkModeArg;
            Restore();
            return result;
        }

        // ---- Custom map ------------------------------------------------------------------------

        // -93 with the cell bytes, columns and custom map id (the shown custom map has id 5) and
        // a sky picture whose top left pixel is pure red: the map's size, the first cells, the
        // sky colour, what was sent, the map number and whether the map was entered (-1 map id
        // until the sheet comes).
        public static string CustomMap(sbyte[] cells, int columns, int customId)
        {
            Reset(9);
            World.customMapId = 5;
            World.mapId = 26;
            GameScreen.mapNumber = 26;
            float[] sky = World.customSkyColour;
            GameImage image = GameImage.Create(2, 3);
            for (int x = 0; x < 2; x++)
                for (int y = 0; y < 3; y++)
                    image.texture.SetPixel(x, y, y == 2 && x == 0 ? new Color(1f, 0f, 0f, 1f) : new Color(0f, 0f, 1f, 1f));
            image.texture.Apply();
            GameScreen.GetInstance().OnEnterArea(cells, 30, (sbyte)customId, (sbyte)columns, image, new short[] { 3 }, null, null);
            StringBuilder first = new StringBuilder();
            for (int i = 0; i < Math.Min(4, World.cellGraphics.Length); i++)
                first.Append(i > 0 ? "," : "").Append(World.cellGraphics[i]);
            float[] colour = World.customSkyColour;
            string result = "size " + World.mapWidth + "x" + World.mapHeight + " cells " + World.cellGraphics.Length + " [" + first + "] sky " +
                            (colour == sky ? "unchanged" : colour[0] + "," + colour[1] + "," + colour[2]) + " number " + GameScreen.mapNumber + " world " +
                            World.mapId + " ready " + GameController.MapReady + " | " + Sent();
            World.customSkyColour = sky;
            World.customMapId = -1;
            Restore();
            return result;
        }

        // ---- Characters ------------------------------------------------------------------------

        // One message about character `id` (kind names it): the state of everything afterwards.
        public static string Character(string kind, int id)
        {
            Reset(9);
            GameScreen screen = GameScreen.GetInstance();
            GameCharacter bren = Bren();
            ObjectList marks = new ObjectList();
            marks.Add(new MarkEntry());
            switch (kind)
            {
                case "-36": screen.OnCmdM36(id, 41); break;
                case "-48": screen.OnCmdM48(id, 41); break;
                case "-70": screen.OnCmdM70(id, 12); break;
                case "-82": screen.OnCmdM82(id, 300); break;
                case "-85": screen.OnCmdM85(id, marks); break;
                case "move": screen.OnCharacterMoved(id, 150, 90, 0); break;
                case "busy move":
                    bren.busy = true;
                    screen.OnCharacterMoved(id, 150, 90, 0);
                    break;
                case "speech": screen.OnCharacterLeft(id, "hello"); break;
                case "invite 0": screen.OnCmdM68(0, id); break;
                case "invite 1": screen.OnCmdM68(1, id); break;
                case "pair request": screen.StartPairAction(0, id, PlayerId, 12, 0); break;
                case "pair request, busy partner":
                    bren.pairMode = -2;
                    screen.StartPairAction(0, id, PlayerId, 12, 0);
                    break;
                case "pair result 0": screen.StartPairAction(1, id, PlayerId, 0, 0); break;
                case "pair result 100": screen.StartPairAction(1, id, PlayerId, 100, 0); break;
                case "pair result 101": screen.StartPairAction(1, id, PlayerId, 101, 0); break;
                case "pair result 102": screen.StartPairAction(1, id, PlayerId, 102, 33); break;
                case "pair result 7": screen.StartPairAction(1, id, PlayerId, 7, 0); break;
                case "busy partner": bren.pairMode = -2; break;
            }
            GameCharacter after = Bren();
            string result = Everything() + " | invite " + GameScreen.pendingInviteId +
                            (after != null ? " | bren target " + after.targetX + "," + after.targetY + " partner " + (after.partner != null ? after.partner.id : -1) +
                                             " extra " + after.pairExtra : "");
            Restore();
            return result;
        }

        // Speech from id 8 (Bren) or from the server's own id (a character of that id on the
        // map): the bubble's lines and the conversation lines (the stand-in's log lines count).
        public static string Speech(int id)
        {
            Reset(9);
            if (id != BrenId)
                World.AddObject(NewCharacter(id, "Server", 150, 100));
            ConversationScreen.Instance = null;
            GameScreen.GetInstance().OnCharacterLeft(id, "hello");
            GameCharacter speaker = World.FindCharacterById(id);
            string result = speaker.bubble != null ? "bubble " + string.Join("/", speaker.bubble.lines) + " style " + speaker.bubble.style : "no bubble";
            ConversationScreen conversations = ConversationScreen.Instance;
            ObjectList lines = conversations != null ? conversations.systemEntry.lines : null;
            result += " | system";
            for (int i = 0; lines != null && i < lines.Count(); i++)
                result += " [" + (string)lines.Get(i) + "]";
            ConversationScreen.Instance = null;
            Restore();
            return result;
        }

        // A joint arrival (51) of a character with Bren's id: the old one is replaced, the new one
        // stands at the player's place and waits; its first move places it.
        public static string Arrival()
        {
            Reset(9);
            GameCharacter newcomer = NewCharacter(BrenId, "Bren", 5, 5);
            GameScreen.GetInstance().OnCharacterJoined(newcomer);
            string joined = Objects() + " busy " + newcomer.busy;
            GameScreen.GetInstance().OnCharacterMoved(BrenId, 150, 90, 0);
            string result = joined + " | " + Objects() + " busy " + newcomer.busy + " queue " + newcomer.moveQueue.Count();
            Restore();
            return result;
        }

        // -77 with n options (question 70000, kind 3): the box; with a box up, its left command
        // run and what it sent.
        public static string Question(int n)
        {
            Reset(9);
            string[] options = new string[n];
            for (int i = 0; i < n; i++)
                options[i] = "o" + i;
            GameScreen.GetInstance().OnCmdM77(70000, 3, "Which?", options);
            string result = Box();
            MessageBox box = GameController.MessageBox;
            SoftCommand left = box.LeftCommand ?? box.MiddleCommand;
            if (GameController.ActiveDialog == box && left != null && left.Action != null)
            {
                left.Action.Run();
                result += " | " + Sent();
            }
            Restore();
            return result;
        }

        // -22 for the player: the player had stat bytes b0..b6 = 10..16; the new record adds
        // 1..7 to each (byte 5 shows nothing), except byte 2 that stays. The floating texts in
        // order as "text@x,y", and the stats kept.
        public static string Stats()
        {
            Reset(9);
            SevenByteRecord old = new SevenByteRecord { b0 = 10, b1 = 11, b2 = 12, b3 = 13, b4 = 14, b5 = 15, b6 = 16 };
            GameSettings.PlayerStats = old;
            SevenByteRecord changed = new SevenByteRecord { b0 = 11, b1 = 9, b2 = 12, b3 = 17, b4 = 19, b5 = 21, b6 = 23 };
            GameController.FloatingTexts.Clear();
            GameScreen.GetInstance().OnCmdM22(PlayerId, changed);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText f = (FloatingText)GameController.FloatingTexts.Get(i);
                text.Append(i > 0 ? " " : "").Append(f.text).Append('@').Append(f.x).Append(',').Append(f.y);
            }
            string result = text + " | kept " + (GameSettings.PlayerStats == changed);
            GameController.FloatingTexts.Clear();
            Restore();
            return result;
        }

        // Two requests (-21) from Bren and Vera, with the conversation screen current or not: the
        // entries, the request entry's lines and options, how much the unread count grew, the
        // entries made unread (the stand-in's lines) and what the two answers of the first send.
        public static string Requests(bool conversationCurrent)
        {
            Reset(9);
            ConversationScreen.Instance = null;
            ConversationScreen conversations = ConversationScreen.GetInstance();
            if (conversationCurrent)
                conversations.Show();
            int unread = ScreenBase.unreadCount;
            GameScreen.GetInstance().OnCmdM21(Bren(), " asks to trade");
            GameScreen.GetInstance().OnCmdM21(NewCharacter(9, "Vera", 0, 0), " asks to join");
            TextBox entry = conversations.FindEntryById(-2);
            StringBuilder text = new StringBuilder("entries " + conversations.entries.Count());
            if (entry != null)
            {
                text.Append(" '").Append(entry.title).Append("' at ").Append(conversations.entries.Count() - 1).Append(entry.changed ? " unread" : " read");
                for (int i = 0; i < entry.lines.Count(); i++)
                    text.Append(" [").Append((string)entry.lines.Get(i)).Append(']');
                text.Append(" options ").Append(entry.actionsA.Count()).Append(',').Append(entry.actionsB.Count());
                ((IUiAction)entry.actionsA.Get(0)).Run();
                ((IUiAction)entry.actionsB.Get(0)).Run();
            }
            text.Append(" unread +").Append(ScreenBase.unreadCount - unread).Append(" | ").Append(Sent()).Append(" | ").Append(Box());
            ScreenBase.unreadCount = unread;
            ConversationScreen.Instance = null;
            Restore();
            return text.ToString();
        }

        // ---- Chat and places -------------------------------------------------------------------

        // The chat text in the game mode, with Bren selected or not (with a bubble of two lines
        // when bubble is set): what was sent.
        public static string Chat(string text, int mode, bool selected, bool bubble)
        {
            Reset(mode);
            GameCharacter bren = Bren();
            if (bubble)
            {
                bren.bubble = new SpeechBubble();
                bren.bubble.Init(100, "hi", 0);
                bren.bubble.lines = new[] { "one", "two" };
            }
            GameScreen.selectedObject = selected ? bren : null;
            GameScreen.GetInstance().OnTextEntered(text);
            string result = Sent();
            Restore();
            return result;
        }

        // The world map's place command with the selected place: what was sent and the box.
        public static string Place(int place)
        {
            Reset(9);
            WorldMapScreen.selectedPlace = place;
            GameScreen.GetInstance().EnterSelectedPlace();
            string result = Sent() + " | " + Box();
            Restore();
            return result;
        }

        // Client state 9's two answers: with a sub-area pending, the area list of the map; else
        // the selected place's map (place 2: the overview).
        public static string StateNine(int pending, int place)
        {
            Reset(9);
            GameScreen.pendingMap = (sbyte)pending;
            WorldMapScreen.selectedPlace = place;
            if (pending != -1)
                GameScreen.GetInstance().ResumePendingMap();
            else
                GameScreen.GetInstance().ShowOverview();
            string result = Sent() + " pending " + GameScreen.pendingMap;
            Restore();
            return result;
        }

        // ---- Bad input -------------------------------------------------------------------------

        // A message through the real dispatcher with the main map's handler installed, while
        // the recording screen is current: Bren's state, the box and what was sent.
        public static string Dispatched(int command, sbyte[] body)
        {
            Reset(9);
            MessageDispatcher.ResetForTests();
            GameScreenMessageHandler.Install();
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
            string result = CharacterState(Bren()) + " | " + Box() + " | current " +
                            (GameController.IsCurrent(GameScreen.GetInstance()) ? "game" : "other") +
                            (World.mapWidth != 20 || GameController.MapReady != 1 || GameScreen.mapNumber != 26 ? " | the map changed" : "");
            MessageDispatcher.ResetForTests();
            Restore();
            return result;
        }

        // A question box is up when the connection is lost: the queued action runs on the next
        // frame. The box, the current screen, the player (a new one) and the second-level handler.
        public static string LostDuringQuestion()
        {
            Reset(9);
            GameScreen.GetInstance().Show();
            GameScreenMessageHandler.Install();
            GameScreen.GetInstance().OnCmdM77(1, 0, "Which?", new[] { "yes", "no" });
            string before = Box();
            MessageDispatcher.GetInstance().OnConnectionLost();
            object queued;
            lock (GameController.ActionQueue)
            {
                queued = GameController.ActionQueue.Count() > 0 ? GameController.ActionQueue.Get(0) : null;
                GameController.ActionQueue.Clear();
            }
            string result = before + " | queued " + (queued != null ? queued.GetType().Name : "nothing");
            if (queued is IUiAction)
                ((IUiAction)queued).Run();
            ScreenBase current = GameController.CurrentScreen;
            result += " | " + Box() + " | current " + (current != null ? current.GetType().Name : "none") + " | player " +
                      (GameSettings.Player != null ? GameSettings.Player.id.ToString() : "none") + " handler " +
                      (MessageDispatcher.GetInstance().SubHandler != null ? "installed" : "none") + " mode " + GameSettings.GameMode;
            MessageDispatcher.ResetForTests();
            Restore();
            return result;
        }
    }
}
