using System;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // The farm's creatures (FieldEntity, GuardEntity, FollowerActor) and the farm's entity lists
    // (EntityLists: commands 61, 78 and 79 read from byte bodies, handed to the farm screen),
    // over table records of the test's own and the farm screen's pasture values. A 61 is read as
    // the player's own farm (the player takes its owner id) without building the farm map, so
    // that the lists it hands over are what the farm keeps.
    public static class FieldProbe
    {
        static MapEntity entity;

        public static void Reset()
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            ScreenMath.random = new RandomSource(5);
            DataTables.TableRecords = new ObjectList();
            World.mapId = -1;
            World.mapWidth = 60;
            World.tileCodes = null;
            World.objects = new ObjectList();
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = 77;
            GameSettings.Player.x = 400;
            GameSettings.Player.y = 100;
            GameController.MessageBox = new MessageBox();
            // The box's shows and mode changes join the stand-ins' lines that the cases compare.
            Game.Screens.MessageBox.Observer = line => ObservedValues.Call(line);
            // So do the values the map screen's server entry points are handed.
            GameScreen.Observer = (what, values) => ObservedValues.Call(what, values);
            GameController.ActiveDialog = null;
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
            FarmScreen.rightAnchor = new SlotEntry(48, 24);
            FarmScreen.pastureWidth = 8;
            FarmScreen.pastureHeight = 10;
            FarmScreen.ownerId = 77;
            FarmScreen.cells = new ObjectList();
            FarmScreen.animals = new ObjectList();
            FarmScreen.items = new ObjectList();
            GameController.FloatingTexts = new ObjectList();
            FarmScreen screen = FarmScreen.GetInstance();
            screen.pendingVisits = null;
            FieldEntity.Count = 0;
            FieldEntity.SelectedItem = -1;
            FieldEntity.CollectPoint = new SlotEntry(200, 100);
            GuardEntity.Count = 0;
            GuardEntity.SelectedItem = -1;
            GuardEntity.CollectPoint = new SlotEntry(300, 60);
            GuardEntity.ChaseVisitors = 0;
            GuardEntity.WarningShown = 0;
            FollowerActor.Count = 0;
            for (int category = 1; category <= 5; category++)
            {
                // Kinds 61 to 65: categories 1 to 5 (5: none).
                TableRecord record = new TableRecord();
                record.Id = (sbyte)(60 + category);
                record.name = "k" + record.Id;
                record.FrameCount = 1;
                record.AnchorKind = (sbyte)category;
                DataTables.TableRecords.Add(record);
            }
            entity = null;
        }

        public static void Set(string field, int value)
        {
            switch (field)
            {
                case "map": World.mapId = value; break;
                case "owner": FarmScreen.ownerId = value; break;
                case "chase": GuardEntity.ChaseVisitors = (byte)value; break;
                // Whether the farm owns the chosen item 4 (the animals' use of it is then sent).
                case "answer": FarmScreen.items = new ObjectList(); if (value != 0) FarmScreen.items.Add(OwnedEntry(4)); break;
                case "fieldSelected": FieldEntity.SelectedItem = (short)value; break;
                case "guardSelected": GuardEntity.SelectedItem = (short)value; break;
                case "playerX": GameSettings.Player.x = value; break;
                case "x": entity.x = value; break;
                case "y": entity.y = value; break;
                case "progress": entity.Progress = value; break;
                case "collecting": entity.Collecting = value != 0; break;
                case "collect": entity.CollectEnabled = value != 0; break;
                case "speed": entity.speed = value; break;
                default: throw new ArgumentException("no field " + field);
            }
        }

        public static void Make(string what, int kind)
        {
            if (what == "field")
                entity = new FieldEntity(3, kind);
            else if (what == "guard")
                entity = new GuardEntity(3, kind);
            else
                entity = new FollowerActor(3, kind, 0);
        }

        public static string StopMoving()
        {
            entity.StopMoving();
            return Describe(entity) + " selected " + FieldEntity.SelectedItem + "/" + GuardEntity.SelectedItem;
        }

        public static string PickRandomStep()
        {
            entity.PickRandomStep();
            return "speed " + entity.speed + " target " + entity.Target.X + "," + entity.Target.Y;
        }

        public static string Hook()
        {
            int answer = entity.PerFrameHook();
            return "answer " + answer + " collecting " + entity.Collecting + " warned " + GuardEntity.WarningShown;
        }

        public static void RunWarning()
        {
            new GuardWarningAction().Run();
        }

        public static string Describe(MapEntity e)
        {
            if (e == null)
                return "null";
            StringBuilder text = new StringBuilder(e.GetType().Name);
            text.Append(' ').Append(e.id).Append(" kind ").Append(e.Kind).Append(" name ").Append(e.name)
                .Append(" elapsed ").Append(e.Elapsed).Append(" progress ").Append(e.Progress).Append(" state ").Append(e.StateByte).Append('/').Append(e.StateValue)
                .Append(" collect ").Append(e.CollectEnabled ? 1 : 0).Append(" flags ").Append(e.States[0] ? 1 : 0).Append(e.States[1] ? 1 : 0)
                .Append(" wait ").Append(e.Wait);
            MapActor actor = e as MapActor;
            if (actor != null)
                text.Append(" follow ").Append(actor.FollowId).Append(" group ").Append(actor.Group);
            return text.ToString();
        }

        // ---- Entity lists ----

        // Reads the body with command 61, 78 or 79: what was left unread, then the screen's lists.
        public static string Read(int command, sbyte[] body)
        {
            ByteReader r = new ByteReader(body);
            if (command == 61)
            {
                if (body.Length >= 4)
                    GameSettings.Player.id = (body[0] << 24) | ((body[1] & 0xFF) << 16) | ((body[2] & 0xFF) << 8) | (body[3] & 0xFF);
                FarmScreen.GetInstance().fullSetup = false;
                EntityLists.Read61(r);
            }
            else if (command == 78)
                EntityLists.Read78(r);
            else
                EntityLists.Read79(r);
            return "left " + r.Available() + " | " + Lists();
        }

        public static string Lists()
        {
            StringBuilder text = new StringBuilder("slots");
            for (int i = 0; i < FarmScreen.cells.Count(); i++)
            {
                TimedMapItem item = (TimedMapItem)FarmScreen.cells.Get(i);
                text.Append(" [record ").Append(item.recordId).Append(" minutes ").Append(item.elapsedMinutes).Append(" seconds ").Append(item.elapsedSeconds)
                    .Append(" percent ").Append(item.percent).Append(" stage ").Append(item.stage).Append(" flags ").Append(item.slotFlag ? 1 : 0)
                    .Append(item.markerA ? 1 : 0).Append(item.markerB ? 1 : 0).Append(item.visible ? " visible" : "").Append(']');
            }
            text.Append(" | entities");
            for (int i = 0; i < FarmScreen.animals.Count(); i++)
                text.Append(" [").Append(Describe((MapEntity)FarmScreen.animals.Get(i))).Append(']');
            text.Append(" | counts ").Append(FollowerActor.Count).Append(' ').Append(FieldEntity.Count).Append(' ').Append(GuardEntity.Count);
            return text.ToString();
        }

        // The screen's creature at the index is the object it was before the read.
        static object kept;
        public static void Keep(int index) { kept = FarmScreen.animals.Get(index); }
        public static bool SameAsKept(int index) { return FarmScreen.animals.Get(index) == kept; }

        // The farm shown: its owner and the two extra column counts.
        public static string Farm() { return "owner " + FarmScreen.ownerId + " extra " + FarmScreen.extraColumnsA + " " + FarmScreen.extraColumnsB; }

        // The floating texts over the map, in order.
        public static string Floating()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText floating = (FloatingText)GameController.FloatingTexts.Get(i);
                text.Append(i == 0 ? "" : " ").Append(floating.text).Append('@').Append(floating.x).Append(',').Append(floating.y);
            }
            return text.ToString();
        }

        // "stages a b ..." of the farm's cells.
        public static string CellStages()
        {
            StringBuilder text = new StringBuilder("stages");
            for (int i = 0; i < FarmScreen.cells.Count(); i++)
                text.Append(' ').Append(((TimedMapItem)FarmScreen.cells.Get(i)).cropStage);
            return text.ToString();
        }

        // The requests waiting to be sent, oldest first.
        public static string[] Sent() { return HandlerProbe.Queued(); }

        static KeyedEntry OwnedEntry(int id)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)id;
            entry.count = 1;
            return entry;
        }
    }

    // Fuzz target of the item screen's entity lists (mirel-managed-fuzz EntityListFuzz): the
    // first byte chooses the command (61, 78 or 79) and the map (24, 53 or another), the rest is
    // the body. A read may end early only with the byte reader's own failure; the lists it
    // builds hold no null and no entity of a kind without a usable category.
    public static class EntityListFuzz
    {
        static readonly int[] commands = { 61, 78, 79 };
        static readonly int[] maps = { 24, 53, 3 };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            FieldProbe.Reset();
            int choice = input[0] & 0xFF;
            World.mapId = maps[(choice / 3) % 3];
            sbyte[] body = new sbyte[input.Length - 1];
            Array.Copy(input, 1, body, 0, body.Length);
            // A field of two creatures and a timed item, for 78 and 79 (and 61's reuse on map 24).
            FarmScreen.animals.Add(new FieldEntity(0, 62));
            FarmScreen.animals.Add(new GuardEntity(1, 63));
            FarmScreen.cells.Add(new TimedMapItem());
            int command = commands[choice % 3];
            try
            {
                FieldProbe.Read(command, body);
            }
            catch (IndexOutOfRangeException failure)
            {
                if (failure.TargetSite == null || failure.TargetSite.DeclaringType != typeof(ByteReader))
                    throw;
            }
            for (int i = 0; i < FarmScreen.animals.Count(); i++)
                if (FarmScreen.animals.Get(i) == null)
                    throw new Exception("A null creature in the list");
            return command * 10 + (choice / 3) % 3;
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                new sbyte[] { 0, -1, -1, -1, -1, 3, 4 },
                new sbyte[] { 0, 0, 0, 0, 1, 1, 5, 0, 30, 40, 2, 1, 0, 1, 2, 61, 0, 0, 0, 9, 50, 1, 2, 1, 0, 1, -1, 7, 8 },
                new sbyte[] { 6, 0, 0, 0, 1, 0, 1, 64, 0, 0, 0, 9, 50, 1, 2, 1, 0, 1, 1, 2 },
                new sbyte[] { 1, 0, 9, 0, 30, 40, 2, 1, 0, 1 },
                new sbyte[] { 2, 1, 62, 0, 0, 1, 0, 20, 3, 4, 1, 1, 0 },
                new sbyte[] { 5, 0, -1 },
            };
        }
    }
}
