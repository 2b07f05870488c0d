using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The map screen's map effects and item replies through the real dispatcher, on the map of
    // ServerMessagesProbe (Mira, the player, id 7 at 100, 100; Bren, id 8, at 200, 100 wearing
    // item 41; the recording screen current; requests recorded). Each case sets up what its
    // setup text names, hands one message to the dispatcher with the main map's handler
    // installed and answers one line of everything the message could change.
    public static class MapEffectsProbe
    {
        public const short Hat = 61, OtherHat = 62, Companion = 63, OtherCompanion = 64, Plain = 65;
        public const int EffectId = 500;

        // The data records of the cases: two hats of layer 10, two companions (layer -1) and a
        // plain template of layer 10.
        static DataTemplate[] WithRecords()
        {
            DataTemplate[] kept = GameDataCache.Templates;
            DataTemplate[] records = new DataTemplate[70];
            foreach (short id in new[] { Hat, OtherHat, Companion, OtherCompanion, Plain })
            {
                MapLabel record = new MapLabel();
                record.id = id;
                record.layer = (sbyte)(id == Companion || id == OtherCompanion ? GameCharacter.CompanionLayer : 10);
                record.kind = (short)(id == Plain ? GameScreen.PlainTemplateKind : 0);
                records[id] = record;
            }
            GameDataCache.Templates = records;
            return kept;
        }

        static KeyedEntry Entry(short id, sbyte category)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = id;
            entry.flag = category;
            return entry;
        }

        static void Wear(GameCharacter character, short itemId)
        {
            ItemEntry entry = new ItemEntry();
            entry.itemId = itemId;
            character.AddItem(entry);
        }

        static AreaObjectRecord RestingEffect(int x, int y)
        {
            AreaObjectRecord effect = new AreaObjectRecord();
            effect.Init(1, 3, EffectId);
            effect.FlyFrom(AreaObjectRecord.NoCharacter, x, y);
            World.objects.Add(effect);
            return effect;
        }

        static FishingLine LineOf(GameCharacter character)
        {
            FishingLine line = new FishingLine();
            line.character = character;
            return line;
        }

        // The message (command, body) after the setup: "effect" a resting effect 500 at (40, 50),
        // "second effect" another one with that id at (60, 70), "mira hat" Mira wears item 61,
        // "mira companion" / "bren companion" the character is followed by companion 63,
        // "entries" the keyed entries 4 (category 5) and 6 (category 0), "lines" fishing lines of
        // Bren and of Mira, "box" a message box up, "game" the map screen current.
        public static string Message(int command, sbyte[] body, string setup)
        {
            return Messages(command, body, 121, new sbyte[0], setup);
        }

        // Two messages one after the other (the second one's command 121 is one no handler
        // takes).
        public static string Messages(int command, sbyte[] body, int nextCommand, sbyte[] nextBody, string setup)
        {
            GameCharacter player = ServerMessagesProbe.Reset(9);
            GameCharacter bren = ServerMessagesProbe.Bren();
            DataTemplate[] records = WithRecords();
            ObjectList keyed = GameDataCache.KeyedTexts;
            ObjectList placements = World.Placements;
            World.Placements = new ObjectList();
            ListOverlayScreen.Forget();
            string result;
            try
            {
                if (setup.Contains("effect"))
                    RestingEffect(40, 50);
                if (setup.Contains("second effect"))
                    RestingEffect(60, 70);
                if (setup.Contains("mira hat"))
                    Wear(player, Hat);
                if (setup.Contains("mira companion"))
                    player.companionId = Companion;
                if (setup.Contains("bren companion"))
                    bren.companionId = Companion;
                GameDataCache.KeyedTexts = new ObjectList();
                if (setup.Contains("entries"))
                {
                    GameDataCache.KeyedTexts.Add(Entry(4, 5));
                    GameDataCache.KeyedTexts.Add(Entry(6, 0));
                }
                if (setup.Contains("lines"))
                {
                    GameScreen.fishingLines.Add(LineOf(bren));
                    GameScreen.fishingLines.Add(LineOf(player));
                }
                if (setup.Contains("game"))
                    GameScreen.GetInstance().Show();
                if (setup.Contains("box"))
                    GameController.ShowMessage("before");
                GameSettings.ListReply = setup.Contains("list reply") ? new ObjectList() : null;
                MessageDispatcher.ResetForTests();
                GameScreenMessageHandler.Install();
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)nextCommand, nextBody));
                result = State(player, bren);
            }
            finally
            {
                MessageDispatcher.ResetForTests();
                GameDataCache.Templates = records;
                GameDataCache.KeyedTexts = keyed;
                World.Placements = placements;
                ListOverlayScreen.Forget();
            }
            ServerMessagesProbe.Restore();
            return result;
        }

        // The answer of client state 3 with that facility pending.
        public static string Facility(int pending)
        {
            ServerMessagesProbe.Reset(9);
            GameScreen.pendingArea = pending;
            GameScreen.GetInstance().OnAreaState();
            string result = ServerMessagesProbe.Sent();
            GameScreen.pendingArea = -1;
            ServerMessagesProbe.Restore();
            return result;
        }

        static string Items(GameCharacter c)
        {
            StringBuilder items = new StringBuilder();
            for (int i = 0; c.items != null && i < c.items.Count(); i++)
                items.Append(i > 0 ? "," : "").Append(((ItemEntry)c.items.Get(i)).itemId);
            return items.ToString();
        }

        // Characters "id@x,y"; flying items "fx<effect id>@x,y>aim x,aim y m<motion> h<height>".
        static string Objects()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                object o = World.objects.Get(i);
                text.Append(i > 0 ? " " : "");
                GameCharacter c = o as GameCharacter;
                AreaObjectRecord e = o as AreaObjectRecord;
                if (c != null)
                    text.Append(c.id).Append('@').Append(c.x).Append(',').Append(c.y);
                else if (e != null)
                    text.Append("fx").Append(e.value).Append('@').Append(e.x).Append(',').Append(e.y).Append('>').Append(e.targetX).Append(',')
                        .Append(e.targetY).Append(" m").Append(e.motion).Append(" h").Append(e.height).Append(" f").Append(e.flag).Append(" n")
                        .Append(e.number).Append(" k").Append(e.kind);
                else
                    text.Append(o.GetType().Name);
            }
            return text.ToString();
        }

        static string State(GameCharacter player, GameCharacter bren)
        {
            StringBuilder text = new StringBuilder("objects ").Append(Objects());
            text.Append(" | placements ").Append(World.Placements.Count());
            if (World.Placements.Count() > 0)
            {
                PlacedSprite p = (PlacedSprite)World.Placements.Get(0);
                text.Append(" def ").Append(p.definitionId).Append(" mode ").Append(p.mode);
            }
            text.Append(" | mira items [").Append(Items(player)).Append("] companion ").Append(player.companionId).Append(" state ").Append(player.state)
                .Append(" action ").Append(player.action).Append(" balance ").Append(player.GetBalance()).Append(" third ").Append(player.counters[2])
                .Append(" leaves ").Append(player.removeOnArrival);
            text.Append(" | bren items [").Append(Items(bren)).Append("] companion ").Append(bren.companionId).Append(" queue ").Append(bren.moveQueue.Count())
                .Append(" action ").Append(bren.action).Append(" saved ").Append(bren.savedAction).Append(" leaves ").Append(bren.removeOnArrival);
            text.Append(" | lines ").Append(GameScreen.fishingLines.Count());
            if (FishingScreen.FindLine(ServerMessagesProbe.BrenId) == null && GameScreen.fishingLines.Count() > 0)
                text.Append(" bren's gone");
            text.Append(" | ").Append(ServerMessagesProbe.Box());
            ScreenBase current = GameController.CurrentScreen;
            text.Append(" | current ").Append(current != null ? current.GetType().Name : "none");
            ListOverlayScreen grid = current as ListOverlayScreen;
            if (grid != null)
                text.Append(" [").Append(string.Join(",", System.Array.ConvertAll(grid.cells, v => v.ToString()))).Append("] back ")
                    .Append(grid.previous != null ? grid.previous.GetType().Name : "none");
            text.Append(" | ").Append(ServerMessagesProbe.Sent());
            text.Append(" | list reply ").Append(GameSettings.ListReply != null ? "held" : "none");
            return text.ToString();
        }
    }
}
