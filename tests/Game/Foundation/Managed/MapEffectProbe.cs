using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // An effect of the test's own: counts its updates and paints and finishes itself on the
    // update FinishOn (0 never).
    public sealed class CountingEffect : AnimatedEffect
    {
        public int Updates;
        public int Paints;
        public int FinishOn;
        public override void Update()
        {
            if (++Updates == FinishOn)
                Finish();
        }
        public override void Paint(DrawSurface surface) { Paints++; }
    }

    // A template that records where an item record is drawn.
    public sealed class RecordingTemplate : DataTemplate
    {
        public readonly List<string> Calls = new List<string>();
        public override void Paint(DrawSurface surface, int frame, int x, int y, int facing, int flag)
        {
            Calls.Add("record " + id + " at " + x + "," + y + " a" + flag);
        }
    }

    // The map effects on a map of the test's own: the effects' base and the controller's loop
    // over it, the area objects' motions and bob, sprite definitions' frames, placements and
    // the sprites they spawn. Character 7 stands at (100, 60) unless removed.
    public static class MapEffectProbe
    {
        public const int CharacterId = 7;
        static GameCharacter character;
        static RecordingTemplate template;
        static readonly List<CountingEffect> effects = new List<CountingEffect>();

        public static void Reset(int seed)
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            ScreenMath.random = new RandomSource(seed);
            GameDataCache.ResetForTests();
            GameController.Effects = new ObjectList();
            GameController.CurrentScreen = null;
            if (GameController.World == null)
                GameController.World = new World();
            UiComponent.Unit = 1;
            World.objects = new ObjectList();
            World.Placements = new ObjectList();
            World.SecondObjects = new ObjectList();
            World.ThirdObjects = null;
            World.FourthObjects = null;
            GameScreen.selectedObject = null;
            World.ShadowImage = DrawRecorder.Image(8, 4);
            character = new GameCharacter();
            character.id = CharacterId;
            character.x = 100;
            character.y = 60;
            World.objects.Add(character);
            template = new RecordingTemplate();
            template.id = 3;
            GameDataCache.Templates = new DataTemplate[] { null, null, null, template };
            effects.Clear();
        }

        static bool Holds(ObjectList list, object value)
        {
            for (int i = 0; i < list.Count(); i++)
                if (list.Get(i) == value)
                    return true;
            return false;
        }

        public static void Reseed(int seed) { ScreenMath.random = new RandomSource(seed); }

        public static void RemoveCharacter() { World.objects.Remove(character); }

        // ---- Effects ----

        // Registers a counting effect finishing on that update (0 never).
        public static void AddEffect(int finishOn)
        {
            CountingEffect effect = new CountingEffect();
            effect.FinishOn = finishOn;
            effects.Add(effect);
            AnimatedEffect.Register(effect);
        }

        // The controller's effect steps, frames times: "updates/paints/registered ending" of each.
        public static string RunEffects(int frames)
        {
            DrawSurface surface = new DrawSurface();
            surface.Recorder = new DrawRecorder();
            for (int i = 0; i < frames; i++)
            {
                GameController.UpdateEffects();
                GameController.PaintEffects(surface);
            }
            return DescribeEffects();
        }

        public static string DescribeEffects()
        {
            StringBuilder text = new StringBuilder();
            foreach (CountingEffect effect in effects)
            {
                bool registered = false;
                for (int i = 0; i < GameController.Effects.Count(); i++)
                    registered |= GameController.Effects.Get(i) == effect;
                if (text.Length > 0)
                    text.Append(' ');
                text.Append(effect.Updates + "/" + effect.Paints + "/" + (registered ? "in" : "out") + (effect.Ending ? " ending" : ""));
            }
            return text.ToString();
        }

        public static void StartWorldEffect(int kind) { World.OnMapEffect((sbyte)kind); }

        // ---- Area objects ----

        // An object at (20, 20), then FlyFrom(id, x, y) ("from") or FlyTo(id) ("to"), updated
        // until it rests or leaves the map (at most 40 frames): "m<motion> h<height> v<speed> at
        // X,Y: <height after each frame> | rests at X,Y after N" or "| left after N".
        public static string Fly(string how, int id, int x, int y)
        {
            AreaObjectRecord item = new AreaObjectRecord();
            item.Init(0, 3, 0);
            item.x = 20;
            item.y = 20;
            World.objects.Add(item);
            if (how == "from")
                item.FlyFrom(id, x, y);
            else
                item.FlyTo(id);
            StringBuilder text = new StringBuilder("m" + item.motion + " h" + item.height + " v" + item.verticalSpeed + " at " + item.x + "," + item.y + ":");
            for (int frame = 0; frame <= 40; frame++)
            {
                if (!Holds(World.objects, item))
                    return text.Append(" | left after " + frame).ToString();
                if (item.motion == AreaObjectRecord.Resting)
                    return text.Append(" | rests at " + item.x + "," + item.y + " after " + frame).ToString();
                item.Update();
                text.Append(' ').Append(item.height);
            }
            return text.Append(" | still moving").ToString();
        }

        // A resting object at (40, 50) of that number (3 has a record, the icon flag off) painted
        // paints times: its draws, " | " between paints, then "bob" and the counter after each.
        public static string PaintResting(int number, int paints)
        {
            AreaObjectRecord item = new AreaObjectRecord();
            item.Init(0, (short)number, 0);
            item.FlyFrom(AreaObjectRecord.NoCharacter, 40, 50);
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            List<string> draws = new List<string>();
            StringBuilder bob = new StringBuilder(" bob");
            for (int i = 0; i < paints; i++)
            {
                recorder.Calls.Clear();
                template.Calls.Clear();
                item.Paint(surface);
                List<string> calls = new List<string>(recorder.Calls);
                calls.AddRange(template.Calls);
                draws.Add(string.Join(", ", calls.ToArray()));
                bob.Append(' ').Append(item.bob);
            }
            return string.Join(" | ", draws.ToArray()) + bob;
        }

        // ---- Sprite definitions ----

        // Definition id with rectangles 1 (2,3 4x5) and 2 (6,7 8x9); sequence 0 places 1 at
        // (10,20) and 2 at (-5,0), sequence 1 is empty, sequence 2 places the missing 7 at (0,0)
        // and 1 at (1,1); flags as the space-separated text ("" none, "null" null).
        public static void Define(int id, string flags)
        {
            SpriteDefinition d = new SpriteDefinition();
            d.id = (short)id;
            d.image = DrawRecorder.Image(64, 64);
            d.frames = new FrameRegion[] { Rect(1, 2, 3, 4, 5), Rect(2, 6, 7, 8, 9) };
            d.sequences = new SpriteSequence[] {
                Sequence(new sbyte[] { 1, 2 }, new short[] { 10, -5 }, new short[] { 20, 0 }),
                Sequence(new sbyte[0], new short[0], new short[0]),
                Sequence(new sbyte[] { 7, 1 }, new short[] { 0, 1 }, new short[] { 0, 1 }),
            };
            if (flags == "null")
                d.flags = null;
            else
            {
                string[] parts = flags.Length == 0 ? new string[0] : flags.Split(' ');
                d.flags = new sbyte[parts.Length];
                for (int i = 0; i < parts.Length; i++)
                    d.flags[i] = sbyte.Parse(parts[i]);
            }
            GameDataCache.GetInstance().AddSpriteDefinition(d);
        }

        static FrameRegion Rect(int id, int x, int y, int w, int h)
        {
            FrameRegion r = new FrameRegion();
            r.id = (short)id; r.x = (short)x; r.y = (short)y; r.width = (short)w; r.height = (short)h;
            return r;
        }

        static SpriteSequence Sequence(sbyte[] indexes, short[] a, short[] b)
        {
            SpriteSequence s = new SpriteSequence();
            s.frameIndexes = indexes; s.offsetsA = a; s.offsetsB = b;
            return s;
        }

        // "id x y" of FindPart, or "null".
        public static string FindPart(int id, int number)
        {
            FrameRegion r = GameDataCache.GetInstance().FindRecordE((short)id).FindPart(number);
            return r == null ? "null" : r.id + " " + r.x + " " + r.y;
        }

        // The regions DrawFrame draws, ", " between them.
        public static string DrawFrame(int id, int x, int y, int step, int unit)
        {
            UiComponent.Unit = unit;
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            GameDataCache.GetInstance().FindRecordE((short)id).DrawFrame(surface, x, y, step);
            UiComponent.Unit = 1;
            return string.Join(", ", recorder.Calls.ToArray());
        }

        // ---- Placements ----

        // A placement of definition id at character 7 (mode 0) or at (30, 40); pairs "x,y x,y".
        public static void Place(int id, int shortA, int value, int mode, int kind, int extra, string pairs)
        {
            PlacedSprite p = new PlacedSprite();
            p.definitionId = (short)id;
            p.shortA = (short)shortA;
            p.value = p.valueCopy = (short)value;
            p.mode = (sbyte)mode;
            p.kind = (sbyte)kind;
            p.extra = (short)extra;
            p.number = CharacterId;
            p.posA = 30;
            p.posB = 40;
            if (pairs.Length > 0)
            {
                string[] items = pairs.Split(' ');
                p.framesA = new short[items.Length];
                p.framesB = new short[items.Length];
                for (int i = 0; i < items.Length; i++)
                {
                    string[] xy = items[i].Split(',');
                    p.framesA[i] = short.Parse(xy[0]);
                    p.framesB[i] = short.Parse(xy[1]);
                }
            }
            World.Placements.Add(p);
        }

        // The world's placement step, frames times (the character leaves the map before frame
        // leaveAt, 0 never): "spawns at F F ...; placements N".
        public static string RunPlacements(int frames, int leaveAt)
        {
            List<object> seen = new List<object>();
            StringBuilder text = new StringBuilder("spawns at");
            for (int frame = 1; frame <= frames; frame++)
            {
                if (frame == leaveAt)
                    RemoveCharacter();
                World.UpdatePlacements();
                foreach (AnimationSprite sprite in AllSprites())
                    if (!seen.Contains(sprite))
                    {
                        seen.Add(sprite);
                        text.Append(' ').Append(frame);
                    }
            }
            return text.Append("; placements ").Append(World.Placements.Count()).ToString();
        }

        static List<AnimationSprite> AllSprites()
        {
            List<AnimationSprite> all = new List<AnimationSprite>();
            for (int layer = 0; layer < 4; layer++)
            {
                ObjectList list = World.LayerList(layer, false);
                if (list == null)
                    continue;
                for (int i = 0; i < list.Count(); i++)
                {
                    AnimationSprite sprite = list.Get(i) as AnimationSprite;
                    if (sprite != null)
                        all.Add(sprite);
                }
            }
            return all;
        }

        // The sprites of each layer list in order: "L<layer> at X,Y offset DX,DY", " | " between.
        public static string Sprites()
        {
            List<string> parts = new List<string>();
            for (int layer = 0; layer < 4; layer++)
            {
                ObjectList list = World.LayerList(layer, false);
                if (list == null)
                {
                    parts.Add("list " + layer + " none");
                    continue;
                }
                for (int i = 0; i < list.Count(); i++)
                {
                    AnimationSprite s = list.Get(i) as AnimationSprite;
                    if (s != null)
                        parts.Add("list " + layer + ": L" + s.layer + " def " + s.definitionId + " char " + s.characterId + " at " + s.x + "," + s.y +
                                  " offset " + s.offsetX + "," + s.offsetY + " walk " + s.walkMode);
                }
            }
            return string.Join(" | ", parts.ToArray());
        }

        // What the next two draws of ScreenMath.Random(extra) and Random(360) give from that seed,
        // with the tables' values: "r a cos sin".
        public static string PredictDirection(int seed, int extra)
        {
            RandomSource twin = new RandomSource(seed);
            int r = twin.NextInt(extra);
            int a = twin.NextInt(360);
            return r + " " + a + " " + ScreenMath.CosTable(a) + " " + ScreenMath.SinTable(a);
        }

        // ---- Animation sprites ----

        static AnimationSprite lone;

        // A sprite of definition id on a layer, in its list (layer 0 at character 7, offset 3,4;
        // other layers at (30, 40)).
        public static void AddSprite(int id, int layer)
        {
            lone = new AnimationSprite((short)id, CharacterId, (sbyte)layer);
            lone.SetPosition(30, 40);
            lone.offsetX = 3;
            lone.offsetY = 4;
            World.LayerList(layer, true).Add(lone);
        }

        // Updates the sprite frames times: "step S in|out" after each, " " between.
        public static string UpdateSprite(int frames)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < frames; i++)
            {
                lone.Update();
                ObjectList list = World.LayerList(lone.layer, false);
                text.Append(i == 0 ? "" : " ").Append(lone.step).Append(list != null && Holds(list, lone) ? " in" : " out");
            }
            return text.ToString();
        }

        // Paints the sprite at unit 1 (with the radial menu current when radial): its regions,
        // then "in" or "out" of its list.
        public static string PaintSprite(bool radial)
        {
            if (radial)
                GameController.CurrentScreen = RadialMenuScreen.GetInstance();
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            lone.Paint(surface);
            GameController.CurrentScreen = null;
            ObjectList list = World.LayerList(lone.layer, false);
            recorder.Calls.Add(Holds(list, lone) ? "in" : "out");
            return string.Join(", ", recorder.Calls.ToArray());
        }
    }
}
