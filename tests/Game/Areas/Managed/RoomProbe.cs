using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The room screen (GameScreenAlt) and its actions on the host level's controller. Every case
    // starts from a fresh room screen, no stored tile set, a local player (id 1) and an empty
    // catalog, reports what it left as text, and ends with the separator frame
    // (BuilderProbe.SeparatorCommand), so that the peer's record shows each case's requests.
    // The controller's statics a case changes are put back.
    public static partial class RoomProbe
    {
        sealed class Separator : RequestBase
        {
        }

        public const int LocalId = 1;

        public static void Connect(int port) { TransportProbe.ConnectShared(port); }
        public static void Disconnect() { NetTransport.GetInstance().Disconnect(); }

        static ScreenBase savedScreen;
        static int savedUnit, savedWait, savedMode;
        static ObjectList savedKinds;
        static GameCharacter savedPlayer;
        static ObjectList savedOwnList;

        // A fresh room screen over a clean room state, in game mode 9.
        static GameScreenAlt Begin()
        {
            LoginFormExit.Leave();
            savedScreen = GameController.CurrentScreen;
            savedUnit = UiComponent.Unit;
            savedWait = GameController.RoomWaitFlag;
            savedMode = GameSettings.GameMode;
            savedKinds = GameDataCache.ObjectKinds;
            savedPlayer = GameSettings.Player;
            savedOwnList = ScrollListScreen.ownList;
            UiComponent.Unit = 1;
            // The map modes in which the player's position is reported (54).
            GameSettings.GameMode = 9;
            GameController.RoomWaitFlag = 0;
            GameDataCache.ObjectKinds = new ObjectList();
            GameScreenAlt.Instance = null;
            GameScreenAlt.WallThreshold = 0;
            GameScreenAlt.Editing = GameScreenAlt.Placing = GameScreenAlt.Moving = false;
            GameScreenAlt.LastCursorX = GameScreenAlt.LastCursorY = -1;
            GameScreenAlt.RefreshOwners = false;
            GameScreen.PendingRoomOwner = -1;
            LocalStore.Save(GameScreenAlt.TileSetRecordKey, new sbyte[0]);
            World.ClearAllLists();
            GameCharacter player = new GameCharacter();
            player.id = LocalId;
            player.name = "me";
            GameSettings.Player = player;
            GameController.PopupMenu.open = false;
            return GameScreenAlt.GetInstance();
        }

        static string End(string result)
        {
            Separator separator = new Separator();
            separator.Begin(BuilderProbe.SeparatorCommand);
            separator.Send();
            GameController.CurrentScreen = savedScreen;
            UiComponent.Unit = savedUnit;
            GameController.RoomWaitFlag = savedWait;
            GameSettings.GameMode = savedMode;
            GameDataCache.ObjectKinds = savedKinds;
            GameSettings.Player = savedPlayer;
            ScrollListScreen.ownList = savedOwnList;
            GameController.PopupMenu.open = false;
            GameController.PopupMenu.closeAction = null;
            GameController.ActiveDialog = null;
            World.ClearAllLists();
            return result;
        }

        // A catalog of (id, occupancy kind, placement kind) triples; names "c<id>/item<id>".
        static void SetCatalog(int[] triples, string[] names)
        {
            ObjectList kinds = new ObjectList();
            for (int i = 0; i + 2 < triples.Length; i += 3)
            {
                MarkerEntry entry = new MarkerEntry();
                entry.id = (short)triples[i];
                entry.value = (short)triples[i + 1];
                entry.listed = (sbyte)triples[i + 2];
                entry.name = names != null && i / 3 < names.Length ? names[i / 3] : "c/item" + triples[i];
                entry.duration = 10;
                entry.extra = 2;
                kinds.Add(entry);
            }
            GameDataCache.ObjectKinds = kinds;
        }

        // Items from (id, tile x, tile y, mirror) quadruples, as the -65 reader makes them.
        static ObjectList Items(int[] quads)
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i + 3 < quads.Length; i += 4)
            {
                MapMarker m = new MapMarker();
                m.entryId = (short)quads[i];
                m.x = m.targetX = quads[i + 1] * 24;
                m.y = m.targetY = quads[i + 2] * 24;
                m.transform = (sbyte)quads[i + 3];
                items.Add(m);
            }
            return items;
        }

        static string Join<T>(IEnumerable<T> values)
        {
            return string.Join(" ", new List<T>(values).ConvertAll(v => v.ToString()).ToArray());
        }

        // The room: codes, paints, entrance, player, items (id@x,y home hx,hy mirror m), the
        // screen shown.
        static string Describe(GameScreenAlt room)
        {
            string items = "";
            for (int i = 0; i < room.placedItems.Count(); i++)
            {
                MapMarker m = (MapMarker)room.placedItems.Get(i);
                items += (i > 0 ? "; " : "") + m.entryId + "@" + m.x + "," + m.y + " home " + m.targetX + "," + m.targetY + " mirror " + m.transform;
            }
            GameCharacter player = GameSettings.Player;
            return "size " + World.mapWidth + "x" + World.mapHeight
                + " | codes " + (World.tileCodes == null ? "none" : Join(World.tileCodes))
                + " | paints " + (World.cellGraphics == null ? "none" : Join(World.cellGraphics))
                + " | entrance " + room.entrance.X + "," + room.entrance.Y
                + " | player " + (player == null ? "none" : player.x + "," + player.y)
                + " | items " + items
                + " | current " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name);
        }

        // The room screen's state as the handlers leave it: kind and owner, the grid, the items,
        // the tile set and threshold, the paint table, the local player's house number.
        public static string State()
        {
            GameScreenAlt room = GameScreenAlt.Instance;
            if (room == null)
                return "no room screen";
            string items = "";
            for (int i = 0; i < room.placedItems.Count(); i++)
            {
                MapMarker m = (MapMarker)room.placedItems.Get(i);
                items += (i > 0 ? "; " : "") + m.entryId + "@" + m.x + "," + m.y + " mirror " + m.transform;
            }
            string paints = "none";
            if (room.paintTable != null)
            {
                List<string> entries = new List<string>();
                foreach (NamedValuePair p in room.paintTable)
                    entries.Add(p.name + ":" + p.first + "/" + p.second);
                paints = string.Join(", ", entries.ToArray());
            }
            GameCharacter player = GameSettings.Player;
            // The grid is the World's, left by whatever ran before, until a room is entered.
            string grid = room.roomKind == -1 ? "not entered"
                : "kind " + room.roomKind + " owner " + room.ownerId + " | size " + World.mapWidth + "x" + World.mapHeight
                    + " | paints " + (World.cellGraphics == null ? "none" : Join(World.cellGraphics));
            return grid + " | items " + items
                + " | tile set " + (room.tileSet == null ? "none" : room.tileSet.id + (room.tileSet.image == null ? " no image" : " " + room.tileSet.image.width + "x" + room.tileSet.image.height))
                + " threshold " + GameScreenAlt.WallThreshold
                + " | paint table " + paints
                + " | house " + (player == null ? "no player" : player.areaSlot.ToString());
        }

        // A fresh room screen with no stored tile set, for the handlers' tests (which run without
        // the host's audio source: no music).
        public static void ResetRoom()
        {
            ScriptHost.NewerDevice = false;
            GameScreenAlt.Instance = null;
            GameScreenAlt.WallThreshold = 0;
            GameScreen.PendingRoomOwner = -1;
            LocalStore.Save(GameScreenAlt.TileSetRecordKey, new sbyte[0]);
        }

        static GameImage Decode(byte[] png)
        {
            return png == null || png.Length == 0 ? null : GameScreenAlt.DecodeTileImage(png);
        }

        // ---- Entering --------------------------------------------------------------------------

        // Enter with a held tile set of that image (none when empty) and threshold, the grid of
        // width, the items (quadruples), the catalog (triples) and no visitors.
        public static string Enter(byte[] tileImage, int threshold, short[] grid, int width, int[] items, int[] catalog)
        {
            GameScreenAlt room = Begin();
            try
            {
                GameScreenAlt.WallThreshold = (short)threshold;
                GameImage image = Decode(tileImage);
                if (image != null)
                {
                    room.tileSet = new RoomTileSet();
                    room.tileSet.image = image;
                }
                SetCatalog(catalog, null);
                room.Enter(1, 7, grid, width, Items(items), new ObjectList());
                return End(Describe(room));
            }
            catch (Exception e)
            {
                return End("raised " + e.GetType().Name + ": " + e.Message);
            }
        }

        // Enter as Enter does, the local player standing at (400, 500) of the map before with a
        // companion (a record id the cache does not hold): where the companion stands then, and
        // where it is headed.
        public static string EnterWithCompanion(byte[] tileImage, int threshold, short[] grid, int width)
        {
            GameScreenAlt room = Begin();
            try
            {
                GameScreenAlt.WallThreshold = (short)threshold;
                GameImage image = Decode(tileImage);
                if (image != null)
                {
                    room.tileSet = new RoomTileSet();
                    room.tileSet.image = image;
                }
                GameCharacter player = GameSettings.Player;
                player.SetPosition(400, 500);
                player.companionId = 32000;
                room.Enter(1, 7, grid, width, new ObjectList(), new ObjectList());
                CompanionEntity companion = World.FindLinkedObjectById(player.id);
                return End(companion == null ? "no companion"
                    : "companion " + companion.x + "," + companion.y + " target " + companion.targetX + "," + companion.targetY
                        + " player " + player.x + "," + player.y);
            }
            catch (Exception e)
            {
                return End("raised " + e.GetType().Name + ": " + e.Message);
            }
        }

        // The room entered once (a 2 x 2 floor), then a second entry with that body: what the
        // room is afterwards.
        public static string EnterTwice(short[] grid, int width)
        {
            GameScreenAlt room = Begin();
            room.Enter(1, 7, new short[] { 0, 0, 0, 0 }, 2, new ObjectList(), new ObjectList());
            room.Enter(2, 8, grid, width, new ObjectList(), new ObjectList());
            return End(Describe(room) + " | kind " + room.roomKind + " owner " + room.ownerId);
        }

        // ---- Tile set --------------------------------------------------------------------------

        // With that stored record (none when null) and the pending owner, a -67 mode-0 reply for
        // house 2 and that tile set id: the wait flag, the pending owner, the held tile set id and
        // the threshold.
        public static string HouseInfo(sbyte[] stored, int tileSetId, int pendingOwner)
        {
            GameScreenAlt room = Begin();
            if (stored != null)
                LocalStore.Save(GameScreenAlt.TileSetRecordKey, stored);
            GameScreen.PendingRoomOwner = pendingOwner;
            room.OnHouseInfo(0, 2, (short)tileSetId, null);
            return End("wait " + GameController.RoomWaitFlag + " | pending " + GameScreen.PendingRoomOwner
                + " | held " + (room.tileSet == null ? "none" : room.tileSet.id + (room.tileSet.image != null ? " with image" : " no image"))
                + " | threshold " + GameScreenAlt.WallThreshold + " | house " + GameSettings.Player.areaSlot);
        }

        // With that record stored first (none when null), a -67 asking for tile set id, then
        // the -73 reply with that image and threshold: the
        // stored record (hex), the held tile set and the threshold; then a new room screen (as
        // after a restart) reads the record back.
        public static string TileSetReceived(sbyte[] storedFirst, int tileSetId, byte[] image, int threshold, int pendingOwner)
        {
            GameScreenAlt room = Begin();
            if (storedFirst != null)
                LocalStore.Save(GameScreenAlt.TileSetRecordKey, storedFirst);
            GameScreen.PendingRoomOwner = pendingOwner;
            room.OnHouseInfo(0, 2, (short)tileSetId, null);
            GameScreen.PendingRoomOwner = pendingOwner;
            room.OnTileSetReceived(ByteConvert.ToSignedBytes(image), (short)threshold);
            sbyte[] stored = LocalStore.Load(GameScreenAlt.TileSetRecordKey);
            string head = stored == null ? "none" : stored.Length + " bytes " + Hex(stored, 4);
            string result = "stored " + head + " | threshold " + GameScreenAlt.WallThreshold + " | pending " + GameScreen.PendingRoomOwner;
            GameScreenAlt.Instance = null;
            GameScreenAlt.WallThreshold = 0;
            GameScreenAlt again = GameScreenAlt.GetInstance();
            bool loaded = again.LoadStoredTileSet();
            result += " | reloaded " + loaded + (loaded ? " id " + again.tileSet.id + " threshold " + GameScreenAlt.WallThreshold
                + " image " + again.tileSet.image.width + "x" + again.tileSet.image.height : "");
            return End(result);
        }

        static string Hex(sbyte[] bytes, int n)
        {
            string text = "";
            for (int i = 0; i < Math.Min(n, bytes.Length); i++)
                text += (i > 0 ? " " : "") + ((byte)bytes[i]).ToString("X2");
            return text;
        }

        // ---- Panels ----------------------------------------------------------------------------

        static string PanelLabels()
        {
            PopupMenu popup = GameController.PopupMenu;
            if (!popup.open)
                return "no panel";
            List<string> labels = new List<string>();
            for (int i = 0; i < popup.items.Count(); i++)
            {
                SoftCommand c = (SoftCommand)popup.items.Get(i);
                labels.Add(c.Label + "=" + c.Id + (c.Listener != null ? " listener" : "") + (c.Action != null ? " " + c.Action.GetType().Name : ""));
            }
            return "panel " + popup.tag + ": " + string.Join(", ", labels.ToArray());
        }

        // The owner panel of a room owned by owner with that many visible and hidden walkers
        // besides the local player (who is one of the visible ones when shown); with companions,
        // the local player's companion ("pet") and one more per visitor follow them in the
        // world's objects.
        public static string OwnerPanel(int owner, int visible, int hidden, bool companions)
        {
            GameScreenAlt room = Begin();
            room.ownerId = owner;
            World.AddObject(GameSettings.Player);
            if (companions)
            {
                CompanionEntity pet = new CompanionEntity(GameSettings.Player);
                pet.name = "pet";
                World.objects.Add(pet);
            }
            for (int i = 0; i < visible - 1 + hidden; i++)
            {
                GameCharacter c = new GameCharacter();
                c.id = 10 + i;
                c.name = "v" + i;
                c.hidden = (byte)(i >= visible - 1 ? 1 : 0);
                World.AddObject(c);
                if (companions)
                {
                    CompanionEntity pet = new CompanionEntity(c);
                    pet.name = "pet" + i;
                    World.objects.Add(pet);
                }
            }
            room.OpenOwnerPanelIfOwner();
            string owners = PanelLabels();
            GameController.PopupMenu.open = false;
            room.OpenVisitorPanel();
            return End(owners + " | visitors " + PanelLabels());
        }

        // The door of house 1..3 with the local player's own house and the known players'
        // (id, house) pairs (null: none known).
        public static string DoorPanel(int house, int ownHouse, int[] known)
        {
            GameScreenAlt room = Begin();
            GameSettings.Player.areaSlot = (sbyte)ownHouse;
            if (known != null)
            {
                ScrollListScreen.ownList = new ObjectList();
                for (int i = 0; i + 1 < known.Length; i += 2)
                {
                    GameCharacter c = new GameCharacter();
                    c.id = known[i];
                    c.name = "p" + known[i];
                    c.areaSlot = (sbyte)known[i + 1];
                    ScrollListScreen.ownList.Add(c);
                }
            }
            else
                ScrollListScreen.ownList = null;
            GameController.CurrentScreen = room;
            room.OpenDoorPanel(house);
            string shown = PanelLabels();
            ScrollListScreen list = ScrollListScreen.Instance;
            if (list != null && GameController.CurrentScreen == list)
            {
                List<string> ids = new List<string>();
                for (int i = 0; i < ScrollListScreen.Count; i++)
                    ids.Add(((GameCharacter)ScrollListScreen.items.Get(i)).id.ToString());
                shown += " | owners list " + string.Join(" ", ids.ToArray()) + " row command " + list.rowCommand.Id;
            }
            return End(shown + " | room kind " + room.roomKind);
        }

        // Chat text in that game mode.
        public static string TextEntered(string text, int gameMode)
        {
            GameScreenAlt room = Begin();
            GameSettings.GameMode = gameMode;
            room.OnTextEntered(text);
            return End("sent");
        }

        // Leaving by the door (code 21) with the saved exit (3, 4).
        public static string LeaveByDoor()
        {
            GameScreenAlt room = Begin();
            int x = World.savedX, y = World.savedY;
            World.savedX = 3;
            World.savedY = 4;
            room.firstTransferList = new ObjectList();
            // The room drew with its own tile set in World.tileSheet, over a map sheet of the
            // current variant: the map shown next must build its sheet again.
            SpriteSheet sheet = World.tileSheet;
            int variant = World.loadedSheetVariant;
            World.tileSheet = new SpriteSheet(GameImage.Create(24, 24), 24, 24);
            World.loadedSheetVariant = World.nightMode;
            room.LeaveRoom();
            int loads = World.sheetLoads;
            GameController.World.LoadTileSheet();
            bool rebuilt = World.sheetLoads != loads;
            World.tileSheet = sheet;
            World.loadedSheetVariant = variant;
            World.savedX = x;
            World.savedY = y;
            return End("lists " + (room.firstTransferList == null ? "dropped" : "kept") + ", map sheet " + (rebuilt ? "rebuilt" : "kept"));
        }

        // ---- Actions ---------------------------------------------------------------------------

        // A BuyItemAction for catalog entry index with that currency at the cursor; the catalog
        // names; then the popup's rows (their item names).
        public static string Buy(string[] names, int index, int currency, int cursorX, int cursorY)
        {
            GameScreenAlt room = Begin();
            int[] triples = new int[names.Length * 3];
            for (int i = 0; i < names.Length; i++)
            {
                triples[3 * i] = 100 + i;
                triples[3 * i + 1] = 0;
                triples[3 * i + 2] = 1;
            }
            SetCatalog(triples, names);
            // Icon 77 of every entry is held, as after the catalog's first showing: no icon
            // request goes out.
            for (int i = 0; i < names.Length; i++)
                ((MarkerEntry)GameScreenAlt.Catalog.Get(i)).frameId = 77;
            GameDataCache.Icons.Put(GameDataCache.KeyText(77), ImageEntry.Placeholder());
            room.cursorX = cursorX;
            room.cursorY = cursorY;
            MarkerEntry entry = (MarkerEntry)GameScreenAlt.Catalog.Get(index);
            new BuyItemAction(room, entry, currency, GameScreenAlt.ItemNameOf(entry.name)).Run();
            PopupMenu popup = GameController.PopupMenu;
            List<string> rows = new List<string>();
            for (int i = 0; popup.open && i < popup.items.Count(); i++)
                rows.Add(((CatalogItemCommand)popup.items.Get(i)).itemName);
            return End("rows " + string.Join(", ", rows.ToArray()) + " | close " + (popup.closeAction == null ? "none" : popup.closeAction.GetType().Name));
        }

        // A DialogSubmitAction over three fields with these texts; whether the dialog is still
        // open afterwards.
        public static string DialogSubmit(string a, string b, string c)
        {
            Begin();
            TextField[] fields = { new TextField(a, null, null), new TextField(b, null, null), new TextField(c, null, null) };
            fields[0].SetText(a);
            fields[1].SetText(b);
            fields[2].SetText(c);
            UiComponent dialog = new UiComponent();
            GameController.OverlayPanel = dialog;
            GameController.HideMessageBox();
            GameController.MessageBox.text = "";
            new DialogSubmitAction(fields).Run();
            UiComponent after = GameController.OverlayPanel;
            GameController.OverlayPanel = null;
            return End("dialog " + (after == dialog ? "open" : after == null ? "closed" : "replaced by " + after.GetType().Name) +
                       " | message '" + GameController.MessageBox.text + "'");
        }

        // A PaintOptionCommand row for that paint value over a tile sheet of that many frames,
        // drawn at (10, 20): the recorded drawing.
        public static string PaintOptionDraw(byte[] tileImage, int value)
        {
            Begin();
            World.tileSheet = new SpriteSheet(Decode(tileImage), 24, 24);
            ActionRowRecording recording = new ActionRowRecording();
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recording;
            new PaintOptionCommand("p", null, value).DrawIcon(surface, 10, 20);
            World.tileSheet = null;
            return End(recording.Lines.Count == 0 ? "nothing" : string.Join("; ", recording.Lines.ToArray()));
        }

        // A RemoveItemAction for an item (id, tile x, tile y, mirror): the handler installed.
        public static string RemoveItem(int id, int tx, int ty, int mirror)
        {
            Begin();
            new RemoveItemAction(Items(new int[] { id, tx, ty, mirror }).Get(0) as MapMarker).Run();
            return End("handler " + MessageDispatcher.GetInstance().SubHandler.GetType().Name);
        }

        // A -66 reply through the room handler, for a room with items (quadruples) and catalog
        // (triples): what the room is afterwards and the handler installed.
        public static string RemovalReply(int[] items, int[] catalog, int id, int tx, int ty)
        {
            GameScreenAlt room = Begin();
            SetCatalog(catalog, null);
            GameScreenAlt.WallThreshold = 1;
            room.Enter(1, 7, new short[] { 0, 0, 0, 0, 0, 0 }, 3, Items(items), new ObjectList());
            ScreenAltMessageHandler.Install();
            ByteWriter w = new ByteWriter();
            w.WriteShort((short)id);
            w.WriteByte(tx);
            w.WriteByte(ty);
            try
            {
                MessageDispatcher.GetInstance().SubHandler.Handle(new NetMessage(-66, w.ToArray()));
            }
            catch (Exception e)
            {
                return End("raised " + e.Message);
            }
            return End(Describe(room) + " | handler " + MessageDispatcher.GetInstance().SubHandler.GetType().Name);
        }
    }
}
