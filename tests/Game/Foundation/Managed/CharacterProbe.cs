using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Game characters on a tile map of the test's own, with item templates of its own in the
    // data cache: each operation answered as one line of the values it changed.
    public static class CharacterProbe
    {
        static GameCharacter c;
        static GameCharacter other;

        // The controller's animated effects running (the celebration of pair mode -3 adds one).
        public static int EffectCount() { return GameController.Effects.Count(); }

        public static void Reset()
        {
            GameController.Effects.Clear();
            // The cosine and tangent tables (the random source exists from the start).
            ScreenMath.InitTables();
            GameDataCache.ResetForTests();
            World.tileCodes = null;
            World.cellGraphics = null;
            World.mapWidth = 0;
            World.objects = new ObjectList();
            World.mapEffect = -1;
            GameSettings.Player = null;
            GameController.CurrentScreen = null;
            GameController.ActiveDialog = null;
            AreaBase.Current = null;
            UiComponent.Unit = 1;
            c = new GameCharacter();
            other = null;
        }

        // "id:layer:kind:value,..." (value: the template's 16-bit value).
        public static void SetTemplates(string rows)
        {
            DataTemplate[] table = new DataTemplate[700];
            foreach (string row in rows.Split(','))
            {
                string[] f = row.Split(':');
                DataTemplate t = new DataTemplate();
                t.id = short.Parse(f[0]);
                t.layer = sbyte.Parse(f[1]);
                t.kind = short.Parse(f[2]);
                t.valuePair[1] = int.Parse(f[3]);
                table[t.id] = t;
            }
            GameDataCache.Templates = table;
        }

        public static void SetMap(int width, sbyte[] tiles, short[] baseTiles)
        {
            World.mapWidth = (short)width;
            World.tileCodes = tiles;
            World.cellGraphics = baseTiles;
        }

        public static string Tiles()
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte t in World.tileCodes)
                text.Append(text.Length > 0 ? " " : "").Append(t);
            return text.ToString();
        }

        public static string Level(int experience)
        {
            GameCharacter one = new GameCharacter();
            one.SetExperience(experience);
            return one.level + " " + one.levelPercent + "%";
        }

        public static string ShortName(string name)
        {
            GameCharacter one = new GameCharacter();
            one.SetName(name);
            return one.shortName;
        }

        // The character wears these record ids (space separated), as plain character items.
        public static void Wear(string ids)
        {
            c.items = null;
            foreach (string id in ids.Split(' '))
            {
                CharacterItem entry = new CharacterItem();
                entry.SetItemId(short.Parse(id));
                c.AddItem(entry);
            }
        }

        public static string Items()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; c.items != null && i < c.items.Count(); i++)
                text.Append(i > 0 ? " " : "").Append(((CharacterItem)c.items.Get(i)).itemId);
            return text.ToString();
        }

        public static string Replace(int id)
        {
            CharacterItem entry = new CharacterItem();
            entry.SetItemId((short)id);
            c.ReplaceItem(entry);
            return Items();
        }

        public static string Sort()
        {
            c.resortItems = true;
            c.SortItemsByLayer();
            return Items() + (c.resortItems ? " resort" : "");
        }

        public static string ExtractCompanion()
        {
            c.ExtractCompanion();
            return Items() + " companion " + c.companionId;
        }

        // A fresh character at (x, y), the local player or another one (in the world's objects).
        public static void Place(bool local, int x, int y, int state)
        {
            c = new GameCharacter();
            c.id = 1;
            c.SetPosition(x, y);
            c.state = (sbyte)state;
            if (local)
                GameSettings.Player = c;
            World.objects.Add(c);
        }

        public static string ChangeState(int s)
        {
            c.ChangeState((sbyte)s);
            return Describe();
        }

        public static string ChangeStateAtUnit(int s, int unit)
        {
            UiComponent.Unit = unit;
            string result = ChangeState(s);
            UiComponent.Unit = 1;
            return result;
        }

        public static string Sit(int x, int y)
        {
            bool sat = c.SitOnTile(x, y);
            return (sat ? "sat " : "no ") + Describe();
        }

        public static string StandUp(int dx, int dy)
        {
            c.StandUpTowards(dx, dy);
            return Describe();
        }

        public static string Update(int frames)
        {
            for (int i = 0; i < frames; i++)
                c.Update();
            return Describe();
        }

        public static void SetField(string name, int value)
        {
            object target = c;
            System.Reflection.FieldInfo field = typeof(GameCharacter).GetField(name);
            field.SetValue(target, System.Convert.ChangeType(value, field.FieldType));
        }

        // The state of each of the frames after a jump (10 in the air, 0 standing).
        public static string HopTrace(int maxSpeed, int frames)
        {
            c.maxVerticalSpeed = (sbyte)maxSpeed;
            c.Jump();
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < frames; i++)
            {
                c.Update();
                text.Append(c.state == 10 ? 'j' : '.');
            }
            return text.ToString();
        }

        // animStep and frame over the frames in one state.
        public static string AnimTrace(int state, int startFrame, int frames)
        {
            c.state = (sbyte)state;
            c.animStep = 0;
            c.frame = startFrame;
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < frames; i++)
            {
                c.Update();
                text.Append(i > 0 ? " " : "").Append(c.animStep).Append(':').Append(c.frame);
            }
            return text.ToString();
        }

        // A second character (id 2) at (x, y) for the interactions.
        public static void PlacePartner(int x, int y)
        {
            other = new GameCharacter();
            other.id = 2;
            other.SetPosition(x, y);
            World.objects.Add(other);
        }

        public static void WearPartner(string ids)
        {
            foreach (string id in ids.Split(' '))
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = short.Parse(id);
                other.AddItem(entry);
            }
        }

        public static void Pair(int mode, bool withPartner, bool partnerOnMap, int extra)
        {
            c.pairMode = mode;
            c.pairFirstId = 1;
            c.pairSecondId = 2;
            c.pairExtra = extra;
            // The joint request gives the record to the second character (GameScreen's
            // StartPairAction); its gift is that record.
            other.pairExtra = extra;
            other.pairMode = mode;
            other.pairFirstId = 1;
            other.pairSecondId = 2;
            if (withPartner)
                c.partner = other;
            if (!partnerOnMap)
                World.objects.Remove(other);
        }

        public static string Partner()
        {
            StringBuilder text = new StringBuilder();
            text.Append("state ").Append(other.state).Append(" action ").Append(other.action).Append(" pair ").Append(other.pairMode)
                .Append(" facing ").Append(other.facing).Append(" items ");
            for (int i = 0; other.items != null && i < other.items.Count(); i++)
                text.Append(i > 0 ? "," : "").Append(((ItemEntry)other.items.Get(i)).itemId);
            return text.ToString();
        }

        static string Describe()
        {
            return "state " + c.state + " seat " + c.seatOffset + " at " + c.x + "," + c.y + " target " + c.targetX + "," + c.targetY
                + " queue " + c.moveQueue.Count() + " action " + c.action + " pair " + c.pairMode + " ids " + c.pairFirstId + "," + c.pairSecondId
                + " facing " + c.facing + (c.effect != null ? " effect at " + c.effect.x + "," + c.effect.y : "") + (c.partner != null ? " partner" : "");
        }
    }
}
