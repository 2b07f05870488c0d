using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The server's map effects and the replies about the player's items: flying items (89), sprite
    // placements (-84), a character that leaves (53), poses and actions (57), the area menu's icon
    // grid (60), item info (-24), an entry's result (-38) and the facility answer of client state
    // 3. Like the other server entry points they run on the main thread and work on the shared
    // statics whether or not the screen is current; an id that is not on the map changes nothing.
    public partial class GameScreen
    {
        // The action code the player shows after an item info.
        public const short ItemInfoAction = 11;
        // An entry of this category (the keyed entry's byte) also asks for the player's values.
        public const int ValuesEntryCategory = 5;
        // Pose values from here on are an action code plus this.
        public const int ActionPoseBase = 100;

        // ---- Map effects ----------------------------------------------------------------------

        // 89, first byte 0: a flying item (object kind 5) with the effect kind, value and id leaves
        // the source character (or rests at the point for -2, or falls there when the source is
        // not on the map) for (x, y), and joins the map's objects, which the frame update sorts.
        public void OnCmd89Add(sbyte kind, int sourceId, short value, int effectId, short x, short y)
        {
            Report("GameScreen.OnCmd89Add", kind, sourceId, value, effectId, x, y);
            AreaObjectRecord effect = new AreaObjectRecord();
            effect.Init(kind, value, effectId);
            effect.FlyFrom(sourceId, x, y);
            World.objects.Add(effect);
        }

        // 89, first byte not 0: the effect with that id flies to the target character and leaves,
        // or rises away when the target is not on the map; an unknown effect id changes nothing.
        public void OnCmd89Remove(int effectId, int targetId)
        {
            Report("GameScreen.OnCmd89Remove", effectId, targetId);
            AreaObjectRecord effect = FindMapEffect(effectId);
            if (effect != null)
                effect.FlyTo(targetId);
        }

        // The first object of kind 5 on the map that is a flying item with that id, or null.
        public static AreaObjectRecord FindMapEffect(int effectId)
        {
            for (int i = 0; i < World.objects.Count(); i++)
            {
                AreaObjectRecord effect = World.objects.Get(i) as AreaObjectRecord;
                if (effect != null && effect.kind == AreaObjectRecord.ObjectKind && effect.value == effectId)
                    return effect;
            }
            return null;
        }

        // -84: the placement joins the world's placement list, which the world updates every
        // frame (a placement following a character that is not on the map leaves it there).
        public void OnPlaceSprite(PlacedSprite placement)
        {
            Report("GameScreen.OnPlaceSprite", placement);
            if (placement == null)
                return;
            if (World.Placements == null)
                World.Placements = new ObjectList();
            World.Placements.Add(placement);
        }

        // ---- Characters -----------------------------------------------------------------------

        // 53: another character walks the rest of its queued moves and then leaves the map (its
        // movement step follows the queue and removes it on arrival); its fishing line goes at
        // once. The player's own id is dropped: the player never leaves its own map this way.
        public void OnCharacterRemoved(int id)
        {
            Report("GameScreen.OnCharacterRemoved", id);
            if (IsPlayer(id))
            {
                DebugLog.LogValue("A departure (53) for the player's own id " + id + " is dropped");
                return;
            }
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            character.removeOnArrival = true;
            object line = FishingScreen.FindLine(id);
            if (line != null)
                fishingLines.Remove(line);
        }

        // 57: a value of 100 or more restarts the character's action value - 100; a smaller one
        // is a pose (the player takes it at once, another character after its queued moves).
        public void OnCmd57(int id, sbyte value)
        {
            Report("GameScreen.OnCmd57", id, value);
            GameCharacter character = OnMap(id);
            if (character == null)
                return;
            if (value >= ActionPoseBase)
            {
                character.SetAction((short)(value - ActionPoseBase));
                RestartAction(character);
            }
            else
                character.ChangeState(value);
        }

        // 60: the area menu's icon grid over the current screen, which it returns to (the
        // handler closes the message box afterwards).
        public void OnCmd60(int[] values)
        {
            Report("GameScreen.OnCmd60", values);
            ListOverlayScreen grid = ListOverlayScreen.GetInstance();
            grid.SetCells(values);
            grid.Open(GameController.CurrentScreen);
        }

        // ---- The player's items and values ----------------------------------------------------

        // -24: the server's text, the balance it names (kind 1 the first, kind 2 the third
        // counter), and the item it gives the player: the worn item of its layer takes the id, a
        // new companion replaces the one that follows the player, anything else is worn as a new
        // item; the player shows action 11. A plain template (kind -2) only shows the text; so
        // does an id without a record (-1 is the text-only form; any other is logged).
        public void OnCmdM24(short itemId, int value, sbyte kind, string text)
        {
            Report("GameScreen.OnCmdM24", itemId, value, kind, text);
            ApplyItemInfo(itemId, value, kind, text);
            // The list record of -47 describes the items before this change, whatever it was.
            GameSettings.ListReply = null;
        }

        void ApplyItemInfo(short itemId, int value, sbyte kind, string text)
        {
            GameController.ShowMessage(text);
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            if (kind == 1)
                player.SetBalance(value);
            else if (kind == 2)
                player.counters[2] = value;
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate record = cache.GetRecord(itemId);
            if (record == null)
            {
                if (itemId != -1)
                    DebugLog.LogValue("Item info for item " + itemId + ", which has no record: only its text is shown");
                return;
            }
            if (record.kind == PlainTemplateKind)
                return;
            bool isCompanion = record.layer == GameCharacter.CompanionLayer;
            CharacterItem worn = cache.FindRecordC(record.layer, player.items);
            if (worn != null)
                worn.itemId = itemId;
            else if (isCompanion && player.companionId != -1)
            {
                player.SetCompanion(itemId);
                Maps.SendCmdM70(player.id);
            }
            else
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = itemId;
                player.AddItem(entry);
                player.SortItemsByLayer();
            }
            player.SetAction(ItemInfoAction);
            // A first companion leaves the items and follows the player.
            if (isCompanion && player.companionId == -1)
            {
                player.SpawnCompanion();
                Maps.SendCmdM70(player.id);
            }
        }

        // The template kind of the plain records, which nobody wears.
        public const int PlainTemplateKind = -2;

        // -38: the box closes; for a known keyed entry the player's balance becomes the value
        // (an entry of category 5 also asks for the player's values, -70); an unknown entry id
        // (logged, unless it is -1, no entry) changes nothing more.
        public void OnCmdM38(short entryId, int value)
        {
            Report("GameScreen.OnCmdM38", entryId, value);
            GameController.HideMessageBox();
            ObjectList entries = GameDataCache.KeyedTexts;
            KeyedEntry entry = entries != null ? KeyedEntry.FindById(entries, entryId) : null;
            GameCharacter player = GameSettings.Player;
            if (entry == null && entryId != -1)
                DebugLog.LogValue("An entry result for entry " + entryId + ", which is not among the keyed entries, is dropped");
            if (entry == null || player == null)
                return;
            if (entry.flag == ValuesEntryCategory)
                Maps.SendCmdM70(player.id);
            player.SetBalance(value);
        }

        // ---- Client state 3 -------------------------------------------------------------------

        // The requested facility's answer (61): 3, 1 or 5 for facility 0, 1 or 2; 0 for any other
        // (none pending included).
        public void OnAreaState()
        {
            Report("GameScreen.OnAreaState");
            int answer;
            switch (pendingArea)
            {
                case 0: answer = 3; break;
                case 1: answer = 1; break;
                case 2: answer = 5; break;
                default: answer = 0; break;
            }
            Games.SendCmd61(answer);
        }
    }
}
