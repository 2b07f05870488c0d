using System;
using System.Text;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The command dispatcher, the response applier and the request builders over the game's
    // shared transport, with the controller's shared objects made here (no fonts, no painter):
    // the tests dispatch server messages on this thread (the main thread), read the stand-ins'
    // lines from the log, and read back what the messages changed.
    // The map screen of the dispatcher's tests: the entry points that open the in-game lists
    // report their values as the stand-ins' lines and open nothing.
    public class DispatchGameScreen : GameScreen
    {
        public override void OnCmdM47(ObjectList items)
        {
            ObservedValues.Call("GameScreen.OnCmdM47", items);
        }

        public override void ShowChoiceList(sbyte mode, sbyte kind, string title, short[] ids, int listId, string[] texts, string[] secondTexts)
        {
            ObservedValues.Call("GameScreen.ShowChoiceList", mode, kind, title, ids, listId, texts, secondTexts);
        }

        public override void OnCmdM83(ObjectList entries)
        {
            ObservedValues.Call("GameScreen.OnCmdM83", entries);
        }
    }

    public static class DispatchProbe
    {
        // Every shared object the dispatcher touches back at its start; the shared transport
        // closed, with the dispatcher as its listener.
        public static void Reset()
        {
            TransportProbe.NameMainThread();
            // No exit saved (request 50 carries it).
            World.savedX = World.savedY = -1;
            NetTransport.ConnectTimeoutMilliseconds = 20000;
            NetTransport transport = NetTransport.GetInstance();
            transport.Disconnect();
            transport.SendQueue.Clear();
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            GameSettings.ResetFields();
            MessageDispatcher.ResetForTests();
            GameDataCache.ResetForTests();
            transport.SetListener(MessageDispatcher.GetInstance());
            GameController.MessageBox = new Game.Screens.MessageBox();
            // The box's shows and mode changes join the stand-ins' lines that the cases compare.
            Game.Screens.MessageBox.Observer = line => ObservedValues.Call(line);
            // So do the values the map screen's server entry points are handed.
            GameScreen.Observer = (what, values) =>
            {
                if (what == "GameScreen.ResumeAfterPause")
                    zoomAtReset = MapCamera.GetInstance().zoom;
                ObservedValues.Call(what, values);
            };
            // And the values the fishing screen's server entry points are handed.
            FishingScreen.Observer = (what, values) => ObservedValues.Call(what, values);
            GameController.ActiveDialog = null;
            GameController.CurrentScreen = null;
            GameController.OverlayPanel = null;
            GameController.PopupMenu = new PopupMenu();
            GameController.SharedList = new ObjectList();
            GameController.TextEntryDialog = new TextPromptDialog();
            ListPopup.instance = null;
            ListPopup.Observer = (what, values) => ObservedValues.Call(what, values);
            // The list popup sizes its panel by font 0's line height: a font of a fixed one here
            // (these tests have no font resources).
            if (GameController.Font0 == null)
                GameController.Font0 = new FixedLineFont();
            GameController.World = new World();
            GameController.Guide = null;
            // This runtime makes no textures, so the area menu's icon grid (60) could not load
            // its pictures: a grid without them takes its place, over a scroll view of its own.
            ListOverlayScreen.Instance = (ListOverlayScreen)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(ListOverlayScreen));
            if (GameController.ScrollView == null)
                GameController.ScrollView = new ScrollView();
            GameController.ClientMode = 0;
            GameController.TransitionState = -1;
            GameController.TutorialFlag = false;
            GameController.BackCommand = SoftCommand.CreateWithId(GameTexts.BackLabel, -1);
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = 640;
            GameController.FloatingTexts.Clear();
            lock (GameController.ActionQueue)
                GameController.ActionQueue.Clear();
            ScriptHost.DiagnosticText = "";
            UiComponent.Unit = 2;
            // The lists that -47, -49 and -78 open need the grid screen and its pictures, which
            // this host has not: the map screen here only reports what it is handed.
            GameScreen.Instance = new DispatchGameScreen();
            GameScreen.menuA = null;
            GameScreen.menuB = null;
            GameScreen.returnTarget = GameScreen.GetInstance();
            GameScreen.pendingMap = -1;
            GameScreen.pendingArea = -1;
            GameScreen.lastList = 0;
            World.mapId = -1;
            World.objects = new ObjectList();
            World.Placements = new ObjectList();
            World.SecondObjects = new ObjectList();
            World.ThirdObjects = null;
            World.FourthObjects = null;
            ScrollListScreen.Forget();
            // Made before a case: its picture, which this program cannot make, is a logged error.
            ScrollBar.GetInstance();
            ConversationScreen.Instance = null;
            ScreenBase.unreadCount = 0;
            // The text boxes of the conversations load their button pictures once, which this
            // test's engine cannot make (logged, left out): that happens here, before a case's log.
            System.Runtime.CompilerServices.RuntimeHelpers.RunClassConstructor(typeof(TextBox).TypeHandle);
            LoginScreen.GetInstance().FirstFieldText = "";
            DataTables.LoadedVersion = -1;
            FarmScreen.produce = null;
            OverlayScreen.IsActive = false;
            ChatInputPanel.IsOpen = true;
            MapCamera.GetInstance().zoom = 1.5f;
        }

        public static void Dispatch(int command, sbyte[] body)
        {
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
        }

        // "" for none, else one of the five second-level handlers by class name, or the
        // recording handler.
        public static void Install(string handler)
        {
            switch (handler)
            {
            case "": MessageDispatcher.GetInstance().SubHandler = null; break;
            case "DataRecordHandler": DataRecordHandler.Install(); break;
            case "AreaMessageHandler": AreaMessageHandler.Install(); break;
            case "GameScreenMessageHandler": GameScreenMessageHandler.Install(); break;
            case "ItemMessageHandler": ItemMessageHandler.Install(); break;
            case "ScreenAltMessageHandler": ScreenAltMessageHandler.Install(); break;
            case "RecordingHandler": MessageDispatcher.GetInstance().SubHandler = new RecordingHandler(); break;
            default: throw new ArgumentException("No handler " + handler);
            }
        }

        // What the dispatcher handed the game data cache.
        public static string ReceivedList() { return ObservedValues.Describe(GameDataCache.ReceivedList); }
        public static string SpriteDefinitions() { return ObservedValues.Describe(GameDataCache.SpriteDefinitions); }

        public static int Placements() { return World.Placements.Count(); }

        // The world's frame step frames times, then the sprites of a layer's list:
        // "def D at X,Y" each, ", " between.
        public static string PlaceSprites(int frames, int layer)
        {
            for (int i = 0; i < frames; i++)
                GameController.World.Update();
            ObjectList list = World.LayerList(layer, false);
            StringBuilder text = new StringBuilder();
            for (int i = 0; list != null && i < list.Count(); i++)
            {
                AnimationSprite sprite = list.Get(i) as AnimationSprite;
                if (sprite != null)
                    text.Append(text.Length > 0 ? ", " : "").Append("def " + sprite.definitionId + " at " + sprite.x + "," + sprite.y);
            }
            return text.ToString();
        }

        // What the fuzz target does after each message: every cached definition draws each of
        // its steps (and one step beyond) on a recording surface; each placement gets a small
        // definition when its own is not cached, then three frames of the world's placement step
        // with the sprites' updates and paints.
        public static void PlayPlacements()
        {
            // The controller's start makes the angle tables; placements of kind 1 read them.
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            DrawSurface surface = new DrawSurface();
            surface.Recorder = new DrawRecorder();
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; i < GameDataCache.SpriteDefinitions.Count(); i++)
            {
                SpriteDefinition definition = (SpriteDefinition)GameDataCache.SpriteDefinitions.Get(i);
                if (definition.image == null)
                    definition.image = DrawRecorder.Image(16, 16);
                int steps = definition.flags == null ? 0 : definition.flags.Length;
                for (int step = -1; step <= steps; step++)
                    definition.DrawFrame(surface, 3, 4, step);
            }
            for (int i = 0; i < World.Placements.Count(); i++)
            {
                PlacedSprite placement = (PlacedSprite)World.Placements.Get(i);
                if (cache.FindRecordE(placement.definitionId) != null)
                    continue;
                SpriteDefinition made = new SpriteDefinition();
                made.id = placement.definitionId;
                made.image = DrawRecorder.Image(16, 16);
                FrameRegion rect = new FrameRegion();
                rect.id = 1;
                rect.width = rect.height = 4;
                made.frames = new FrameRegion[] { rect };
                SpriteSequence sequence = new SpriteSequence();
                sequence.frameIndexes = new sbyte[] { 1 };
                sequence.offsetsA = new short[] { 2 };
                sequence.offsetsB = new short[] { 3 };
                made.sequences = new SpriteSequence[] { sequence };
                made.flags = new sbyte[] { 0, 0 };
                cache.AddSpriteDefinition(made);
            }
            for (int frame = 0; frame < 3; frame++)
            {
                World.UpdatePlacements();
                for (int layer = 0; layer < 4; layer++)
                {
                    ObjectList list = World.LayerList(layer, false);
                    if (list == null)
                        continue;
                    for (int i = list.Count() - 1; i >= 0; i--)
                    {
                        AnimationSprite sprite = i < list.Count() ? list.Get(i) as AnimationSprite : null;
                        if (sprite == null)
                            continue;
                        sprite.Update();
                        sprite.Paint(surface);
                    }
                }
            }
        }

        public static string Picture(string key)
        {
            ImageEntry entry = GameDataCache.Pictures.Get(key) as ImageEntry;
            if (entry == null)
                return "none";
            return "stamp " + entry.stamp + " " + (entry.image == null ? "no image" : "image " + entry.width + "x" + entry.height);
        }

        public static string SubHandler()
        {
            ISubHandler handler = MessageDispatcher.GetInstance().SubHandler;
            return handler == null ? "" : handler.GetType().Name;
        }

        // ---- What the messages changed ----

        // "<mode> '<text>' <commands>": each command as label/id/action class/listener class;
        // "closed" when the box is not the active dialog.
        public static string Box()
        {
            Game.Screens.MessageBox box = GameController.MessageBox;
            StringBuilder text = new StringBuilder();
            text.Append(GameController.ActiveDialog == box ? "shown" : "closed").Append(" mode ").Append(box.mode).Append(" '").Append(box.text).Append("'");
            foreach (SoftCommand command in box.Commands)
            {
                text.Append(" | ");
                if (command == null)
                {
                    text.Append("null");
                    continue;
                }
                text.Append(command.Label).Append('/').Append(command.Id).Append('/');
                text.Append(command.Action == null ? "-" : command.Action.GetType().Name).Append('/');
                // The map screen by its own name, also as this probe's double.
                text.Append(command.Listener == null ? "-" : command.Listener is GameScreen ? "GameScreen" : command.Listener.GetType().Name);
            }
            return text.ToString();
        }

        // Runs the action of the box's command at that index.
        public static void RunBoxCommand(int index)
        {
            GameController.MessageBox.Commands[index].Action.Run();
        }

        // The loading screen's reload command (made by -92).
        public static void RunReload()
        {
            new ReloadAction(4).Run();
        }

        public static string Pending() { return "kind " + GameScreen.pendingKind + " set " + GameScreen.pendingSet; }

        public static int GameMode() { return GameSettings.GameMode; }
        public static void SetGameMode(int mode) { GameSettings.GameMode = mode; }
        public static int LinkOffered() { return ResponseApplier.linkOffered; }
        public static int ResumedOffline() { return ResponseApplier.resumedOffline; }
        public static void SetResumedOffline(int value) { ResponseApplier.resumedOffline = (byte)value; }
        public static int FloatingTexts() { return GameController.FloatingTexts.Count(); }
        public static int ClientMode() { return GameController.ClientMode; }
        public static string Diagnostic() { return ScriptHost.DiagnosticText; }
        public static bool OverlayPanelOpen() { return GameController.OverlayPanel != null; }
        public static int ChatOpen() { return ChatInputPanel.IsOpen ? 1 : 0; }
        public static float CameraZoom() { return MapCamera.GetInstance().zoom; }
        // The camera's zoom when the map screen's reset began (the reset's login map sets it
        // again).
        static float zoomAtReset;
        public static float CameraZoomAtReset() { return zoomAtReset; }

        public static void SetPlayerBalance(int balance) { GameSettings.Player.SetBalance(balance); }

        // "id 'name' balance b counter2 c calmness c badge b icon i items [...]".
        public static string Player()
        {
            GameCharacter p = GameSettings.Player;
            return "id " + p.id + " '" + p.name + "' balance " + p.GetBalance() + " counter2 " + p.counters[2] + " calmness " + p.calmness +
                   " badge " + p.badgeFrame + " icon " + p.iconId + " items " + ObservedValues.Describe(p.items);
        }

        public static string LayoutBox() { return ObservedValues.Describe(GameSettings.LayoutBox); }
        public static string Menus()
        {
            return ObservedValues.Describe(GameScreen.menuA) + " " + ObservedValues.Describe(GameScreen.menuB) + " option " +
                   (GameScreen.GetInstance().optionFlag ? "true" : "false");
        }

        public static void SetLoginName(string name) { LoginScreen.GetInstance().FirstFieldText = name; }
        public static string LoginServerText() { return LoginScreen.GetInstance().serverText; }

        // The unread count, then per tab its title, id, unread mark and lines.
        public static string Conversations()
        {
            ConversationScreen screen = ConversationScreen.GetInstance();
            System.Text.StringBuilder text = new System.Text.StringBuilder("unread " + ScreenBase.unreadCount);
            for (int i = 0; i < screen.entries.Count(); i++)
            {
                TextBox entry = screen.GetEntry(i);
                text.Append(" | ").Append(entry.title).Append(' ').Append(entry.id).Append(entry.changed ? " unread [" : " read [");
                for (int k = 0; k < entry.lines.Count(); k++)
                    text.Append(k > 0 ? ", '" : "'").Append((string)entry.lines.Get(k)).Append('\'');
                text.Append(']');
            }
            return text.ToString();
        }

        // The current screen: "" none, "login" the login form, "address" the address screen, "game".
        public static void SetCurrent(string which)
        {
            switch (which)
            {
            case "": GameController.CurrentScreen = null; break;
            case "login": GameController.CurrentScreen = LoginScreen.GetInstance(); break;
            case "address": GameController.CurrentScreen = ServerSelectScreen.GetInstance(); break;
            case "game": GameController.CurrentScreen = GameScreen.GetInstance(); break;
            default: throw new ArgumentException("No screen " + which);
            }
        }

        public static int Queued()
        {
            lock (GameController.ActionQueue)
                return GameController.ActionQueue.Count();
        }

        // Runs and removes the first queued action; its class name.
        public static string RunQueued()
        {
            object item;
            lock (GameController.ActionQueue)
            {
                item = GameController.ActionQueue.Get(0);
                GameController.ActionQueue.RemoveAt(0);
            }
            ((IUiAction)item).Run();
            return item.GetType().Name;
        }

        // ---- The connection ----

        public static void ConnectionFailed() { MessageDispatcher.GetInstance().OnConnectFailed(); }
        public static void ConnectionLost() { MessageDispatcher.GetInstance().OnConnectionLost(); }

        // The server at 127.0.0.1:port, then the controller's connection start.
        public static void SetConnectTimeout(int milliseconds) { NetTransport.ConnectTimeoutMilliseconds = milliseconds; }

        public static void StartConnection(int port, int displayScale)
        {
            UiComponent.Unit = displayScale;
            GameSettings.SetServer("127.0.0.1:" + port);
            GameController.StartConnection();
        }

        public static void Connect(int port) { NetTransport.GetInstance().Connect("127.0.0.1", port); }

        public static bool WaitIncoming(int count, int milliseconds)
        {
            return NetTransport.GetInstance().WaitForIncoming(count, milliseconds);
        }

        public static void Pump() { NetTransport.GetInstance().ProcessQueuedMessage(); }
        public static int SendQueued() { return NetTransport.GetInstance().SendQueueCount; }

        // The map n is the one shown, with a tile sheet: a map entry for it keeps it.
        public static void ShowMap(int n)
        {
            World.mapId = n;
            World.customMapId = -1;
            // This level makes no textures: a picture record without one (the entry only asks
            // whether a sheet is loaded).
            GameImage picture = (GameImage)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameImage));
            World.tileSheet = new SpriteSheet(picture, 24, 24);
            GameController.TutorialFlag = false;
        }
        // A 2 x 1 custom map whose graphics layer (one floor cell, one obstacle cell) came
        // before its sheet (-94).
        public static void PrepareCustomMap()
        {
            World.customMapId = -1;
            World.tileSheet = null;
            World.mapWidth = 2;
            World.mapHeight = 1;
            World.cellGraphics = new short[] { 0, 2 };
            GameController.CurrentScreen = GameScreen.GetInstance();
            // The transition lays the screen out again through the painter.
            savedPainter = GameController.Painter;
            GameController.Painter = new TransitionPainter();
        }

        static IUiPainter savedPainter;

        // Holds no pictures, so it has none to drop or load.
        sealed class TransitionPainter : GameTests.ProbePainter, IUiPainter
        {
            public new void ReleaseScreenImages() { }
            public new void LoadSharedImages() { }
        }

        public static void EndCustomMap()
        {
            GameController.Painter = savedPainter;
            GameController.CurrentScreen = null;
            OverlayScreen.IsActive = false;
        }

        // "id <custom map id> sheet <image size or none> frame <frame size> screen <current
        // screen's class> count <its frame count> overlay <overlay presentation on>".
        // What the loading screen keeps of the asset set: "<frame w>x<h> frames <bytes>
        // <entries> <byte> <frame size> '<command label>' return <kept: the game screen's
        // return target>".
        public static string LoadingScreen()
        {
            AssetLoadingScreen screen = AssetLoadingScreen.GetInstance();
            return screen.sheet.frameWidth + "x" + screen.sheet.frameHeight + " frames " + ObservedValues.Describe(screen.bytes)
                + " " + ObservedValues.Describe(screen.Entries) + " " + screen.setByte + " " + screen.frameSize
                + " '" + screen.reloadCommand.Label + "' return " + (screen.returnTarget != null && screen.returnTarget == GameScreen.returnTarget ? "kept" : "other");
        }

        public static void SetReturnTarget() { GameScreen.returnTarget = GameScreen.GetInstance(); }

        // A data state with map 0 pending (the world enters map 57), in the newcomer lessons or
        // not, before the fourth lesson has shown a step.
        public static void SetLessonEntry(int lessons)
        {
            GameController.TutorialFlag = lessons != 0;
            GameScreen.pendingMap = 0;
            TutorialGuide.FourthStep = 0;
        }

        // "none", or "guide owner <return target or other> step <fourth step> pages <count>
        // active <flag>".
        public static string LessonGuide()
        {
            TutorialGuide guide = GameController.Guide as TutorialGuide;
            if (guide == null)
                return "none";
            return "guide owner " + (TutorialGuide.Owner == GameScreen.returnTarget ? "return target" : "other") + " step " + TutorialGuide.FourthStep +
                   " pages " + guide.PageCount + " active " + TutorialGuide.Active;
        }

        public static void SetHubPending() { HubScreen.GetInstance().PendingObject = new object(); }

        public static string Hub()
        {
            HubScreen hub = HubScreen.GetInstance();
            return (GameController.CurrentScreen == hub ? "current" : "not current") + ", " + (hub.PendingObject == null ? "nothing pending" : "an object pending");
        }

        public static int DisplayScale() { return UiComponent.Unit; }

        public static string CustomMap()
        {
            SpriteSheet sheet = World.tileSheet;
            ScreenBase screen = GameController.CurrentScreen;
            PanelScreen panel = screen as PanelScreen;
            return "id " + World.customMapId
                + " sheet " + (sheet == null ? "none" : sheet.image.width + "x" + sheet.image.height)
                + " frame " + (sheet == null ? 0 : sheet.frameWidth)
                + " screen " + (screen == null ? "none" : screen.GetType().Name)
                + " count " + (panel == null ? -1 : panel.frameCount)
                + " overlay " + (OverlayScreen.IsActive ? "on" : "off");
        }

        // Closed, with nothing left queued for the next test's connection.
        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
        }
        public static string DeviceIdentifier() { return SystemInfo.deviceUniqueIdentifier; }
        public static string LoginText() { return GameController.LoginText; }

        // ---- The request builders, by name ----

        public static void Build(string call)
        {
            GameRequests requests = GameRequests.GetInstance();
            switch (call)
            {
            case "M92(-1)": requests.SendCmdM92(-1); break;
            case "M92(0)": requests.SendCmdM92(0); break;
            case "M55(3,null)": requests.SendCmdM55(3, null); break;
            case "M55(3,ab)": requests.SendCmdM55(3, "ab"); break;
            case "M35(no items)": requests.SendCmdM35(); break;
            case "M35(two items)":
            {
                GameSettings.Player.calmness = 5;
                ItemEntry first = new ItemEntry(), second = new ItemEntry();
                first.itemId = 0x0102;
                second.itemId = -2;
                GameSettings.Player.AddItem(first);
                GameSettings.Player.AddItem(second);
                requests.SendCmdM35();
                break;
            }
            case "M1(9)": requests.SendCmdM1(9); break;
            case "18(1,2,hi)": requests.SendCmd18(1, 2, "hi"); break;
            case "57(text,recipient)": requests.SendCmd57("t", "r"); break;
            case "M2(name,secret,extra)": requests.SendCmdM2("name-text", "secret-text", "extra-text"); break;
            case "M36(-2,7)": requests.SendCmdM36(-2, 7); break;
            case "M81(1,2,770,4)": requests.SendCmdM81(1, 2, 770, 4); break;
            case "M83(5,6)": requests.SendCmdM83(5, 6); break;
            case "M88(x,3)": requests.SendCmdM88("x", 3); break;
            case "M88Variant2(a,b)": requests.SendCmdM88Variant2("a", "b"); break;
            case "M89(1,2,3)": requests.SendCmdM89(1, 2, 3); break;
            case "M95(9)":
                GameScreen.pendingSet = 4;
                GameScreen.pendingKind = 6;
                requests.SendCmdM95(9);
                break;
            case "M97(300)": requests.SendCmdM97(300); break;
            case "M30(a,b,c)": requests.SendCmdM30("a", "b", "c"); break;
            case "M30Variant2(t)": requests.SendCmdM30Variant2("t"); break;
            case "M60(1,2,null)": requests.SendCmdM60(1, 2, null); break;
            case "M23()": requests.SendCmdM23(); break;
            case "19(1,2,0x01020304)": requests.SendCmd19(1, 2, 0x01020304); break;
            case "20(3,4)": requests.SendCmd20(3, 4); break;
            case "34(0x0A0B0C0D)": requests.SendCmd34(0x0A0B0C0D); break;
            case "61(7)": requests.SendCmd61(7); break;
            case "M6(258,z)": requests.SendCmdM6(258, "z"); break;
            case "M47(5)": requests.SendCmdM47(5); break;
            case "M48(513,9)": requests.SendCmdM48(513, 9); break;
            case "M49(3)": requests.SendCmdM49(3); break;
            case "M52(6)": requests.SendCmdM52(6); break;
            case "M53(-1)": requests.SendCmdM53(-1); break;
            case "M59(7,8,9)": requests.SendCmdM59(7, 8, 9); break;
            case "M61(256)": requests.SendCmdM61(256); break;
            case "M56(a,b,c)": requests.SendCmdM56("a", "b", "c"); break;
            case "M62(a,b)": requests.SendCmdM62("a", "b"); break;
            case "M64(258,60)": requests.SendCmdM64(258, 60); break;
            case "M72(2,q)": requests.SendCmdM72(2, "q"); break;
            case "M58(4)": requests.SendCmdM58(4); break;
            case "M90(5)": requests.SendCmdM90(5); break;
            case "M87()": requests.SendCmdM87(); break;
            case "M96()": requests.SendCmdM96(); break;
            case "M94(6)": requests.SendCmdM94(6); break;
            case "M93(1,2)": requests.SendCmdM93(1, 2); break;
            case "M98(301)": requests.SendCmdM98(301); break;
            case "M91(t)": requests.SendCmdM91("t"); break;
            case "M20(9)": requests.SendCmdM20(9); break;
            default: throw new ArgumentException("No call " + call);
            }
        }

        // An unguarded builder hands a writer's failure to its caller: the message of what it raised.
        public static string BuildRaising(string call)
        {
            try
            {
                GameRequests requests = GameRequests.GetInstance();
                if (call == "M30(null,b,c)")
                    requests.SendCmdM30(null, "b", "c");
                else if (call == "M91(null)")
                    requests.SendCmdM91(null);
                else
                    throw new ArgumentException("No call " + call);
                return "";
            }
            catch (ArgumentNullException failure)
            {
                return failure.GetType().Name;
            }
        }
    }

    // A second-level handler that logs the command it is handed and the bytes left unread.
    public sealed class RecordingHandler : ISubHandler
    {
        public void Handle(NetMessage message)
        {
            ObservedValues.Call("RecordingHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
