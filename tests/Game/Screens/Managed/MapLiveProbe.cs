using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // Records fills and pictures by the name the probe gave each picture: "color RRGGBB",
    // "rect x y w h", "name x y" (unnamed pictures as "image x y"). Draws nothing itself.
    public sealed class MapRecorder : ISurfaceRecorder
    {
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();
        public readonly List<string> Calls = new List<string>();
        public void SetColor(int rgb) { Calls.Add("color " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height) { Calls.Add("rect " + x + " " + y + " " + width + " " + height); return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name;
            if (image == null || !Names.TryGetValue(image, out name))
                name = "image";
            Calls.Add(name + " " + x + " " + y);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
        public string Joined() { return string.Join("; ", Calls.ToArray()); }
    }

    // A map object that notes its paints and updates under its name.
    public sealed class TaggedObject : MapObject
    {
        public static StringBuilder log = new StringBuilder();
        public string tag;
        public bool failPaint;
        public int updates;
        public TaggedObject(string tag, int x, int y, int kind) { this.tag = tag; this.x = x; this.y = y; this.kind = (sbyte)kind; }
        public override void Paint(DrawSurface surface)
        {
            if (failPaint)
                throw new InvalidOperationException("paint of " + tag + " failed");
            log.Append(tag).Append(' ');
        }
        public override void Update() { updates++; }
    }

    // The live map on the statics of World and the shared MapCamera: loading, objects and
    // selection, painting on a recording surface, the prerender and the camera, on a screen of
    // 320 x 240 at display scale 1. Each case answers one line of text.
    public static class MapLiveProbe
    {
        static MapRecorder recorder;
        static DrawSurface surface;
        // The recording surface the last Setup made (the world fuzz target paints on it).
        internal static DrawSurface Surface { get { return surface; } }

        static GameImage Picture(string name, int width, int height)
        {
            GameImage image = new GameImage();
            image.width = width;
            image.height = height;
            recorder.Names[image] = name;
            return image;
        }

        internal static GameCharacter Setup(int width, int height)
        {
            UiComponent.Unit = 1;
            UiComponent.Zoom = 1f;
            GameController.ScreenWidth = 320;
            GameController.ScreenHeight = 240;
            GameController.FullHeight = 240;
            GameController.CenterX = 160;
            GameController.CenterY = 120;
            GameController.ResourceSet = 0;
            GameController.CurrentScreen = null;
            GameController.PopupMenu = null;
            GameController.PinchActive = false;
            GameController.FrameCounter = 0;
            World.mapWidth = (short)width;
            World.mapHeight = (short)height;
            World.tileCodes = new sbyte[width * height];
            World.cellGraphics = new short[width * height];
            World.mapId = 0;
            World.customMapId = -1;
            World.mapEffect = -1;
            World.ClearAllLists();
            World.selectedObject = null;
            GameScreen.selectedObject = null;
            World.autoSelectBlocked = false;
            World.skyImage = null;
            World.tileSheet = null;
            World.prerenderImages = null;
            World.prerenderRow = -1;
            World.prerenderActive = false;
            World.stars.Clear();
            World.selectionMarkerImage = null;
            WorldMapScreen.cloudImages = new GameImage[2];
            World.markerBob = 0;
            if (GameController.World == null)
                GameController.World = new World();
            GameController.World.mapImage = null;
            GameController.World.clouds = null;
            ArrivalVehicle.busy = 0;
            MapCamera.instance = new MapCamera();
            MapCamera.manual = false;
            MapCamera.freeScroll = false;
            MapCamera.flinging = false;
            MapCamera.tileSpan = 24;
            GameCharacter player = new GameCharacter();
            player.SetPosition(100, 100);
            GameSettings.Player = player;
            recorder = new MapRecorder();
            surface = new DrawSurface();
            surface.Recorder = recorder;
            TaggedObject.log.Length = 0;
            return player;
        }

        // ---- Loading ----------------------------------------------------------------------

        // The record names of map numbers 20, 11 (groups 0, 1, 2) and 5.
        public static string RecordNames()
        {
            StringBuilder text = new StringBuilder();
            text.Append(World.MapRecordName(20));
            for (int group = 0; group < 3; group++)
            {
                GameController.PlayerGroup = group;
                text.Append(' ').Append(World.MapRecordName(11));
            }
            GameController.PlayerGroup = 0;
            return text.Append(' ').Append(World.MapRecordName(5)).ToString();
        }

        // EnterMap(25, 1) from a 4 x 3 map: "map <id> <width>x<height> prerender <row>"; with
        // same when the grid is the one LoadMap(26) gives.
        public static string EnterMap()
        {
            Setup(4, 8);
            try { GameController.World.LoadMap(26, false); } catch (Exception f) { return f.ToString(); }
            string loaded = World.mapWidth + "x" + World.mapHeight;
            Setup(4, 3);
            World.mapId = 3;
            World.prerenderRow = -1;
            try { GameController.World.EnterMap(25, 1); } catch (Exception f) { return f.ToString(); }
            string entered = World.mapWidth + "x" + World.mapHeight;
            return "map " + World.mapId + (entered == loaded ? " same grid" : " grid " + entered + " not " + loaded)
                + " prerender " + World.prerenderRow;
        }

        // World.nightMode after LoadMap of map 26 at each clock hour.
        public static string NightByHour(sbyte[] hours)
        {
            StringBuilder text = new StringBuilder();
            foreach (int hour in hours)
            {
                Setup(4, 8);
                World.clockHour = hour;
                try { GameController.World.LoadMap(26, false); } catch (Exception f) { return f.ToString(); }
                text.Append(World.nightMode);
            }
            World.clockHour = -1;
            return text.ToString();
        }

        // The map table's height of each map id.
        public static string Heights(sbyte[] ids)
        {
            StringBuilder text = new StringBuilder();
            foreach (int id in ids)
                text.Append(World.MapHeightOf(id)).Append(' ');
            return text.ToString().TrimEnd();
        }

        // Strip and sheet reads of two loads of the same map at one hour, then of one at another
        // hour: "strips S sheet T; kept K" (K: the sheet set before the loads is still there).
        public static string ReloadCounts(int secondHour)
        {
            Setup(4, 8);
            SpriteSheet sheet = new SpriteSheet(Picture("sheet", 24, 48), 24, 24);
            World.clockHour = 12;
            World.nightMode = 0;
            World.tileSheet = sheet;
            World.loadedSheetVariant = 0;
            World.loadedImageSet = -1;
            int strips = World.stripLoads, sheets = World.sheetLoads;
            GameController.World.LoadMapImages(0);
            GameController.World.LoadTileSheet();
            GameController.World.LoadMapImages(0);
            GameController.World.LoadTileSheet();
            World.clockHour = secondHour;
            World.nightMode = (sbyte)(secondHour >= 18 || secondHour < 6 ? 1 : 0);
            GameController.World.LoadMapImages(0);
            GameController.World.LoadTileSheet();
            World.clockHour = -1;
            return "strips " + (World.stripLoads - strips) + " sheet " + (World.sheetLoads - sheets) + "; kept " + (World.tileSheet == sheet ? 1 : 0);
        }

        // -63 with a kind, then -1: "running R ending E effect M; stars S" where S counts the
        // stars of five star draws at night with starChance chance (and the recorded effect).
        public static string MapEffect(int kind, int chance)
        {
            Setup(40, 8);
            World.OnMapEffect((sbyte)kind);
            int running = GameController.Effects.Count();
            string during = StarsOfFiveDraws(chance);
            World.OnMapEffect(-1);
            int ending = 0;
            for (int i = 0; i < GameController.Effects.Count(); i++)
                if (((AnimatedEffect)GameController.Effects.Get(i)).Ending)
                    ending++;
            return "running " + running + " ending " + ending + " effect " + World.mapEffect + "; stars during " + during + " after " + StarsOfFiveDraws(chance);
        }

        static string StarsOfFiveDraws(int chance)
        {
            World.starChance = chance;
            World.nightMode = 1;
            int total = 0;
            for (int i = 0; i < 5; i++)
            {
                World.CreateStars();
                total += World.stars.Count();
            }
            return total > 0 ? "some" : "none";
        }

        // ---- Objects and selection ----------------------------------------------------------

        // An object at (player + dx, player + dy) after one auto-selection: 1 selected, 0 not;
        // then, the object moved to (player + 72, player) and World.Update run on frames 1 and 2:
        // whether it is still selected after each.
        public static string Range(int dx, int dy)
        {
            GameCharacter player = Setup(40, 8);
            TaggedObject o = new TaggedObject("o", player.x + dx, player.y + dy, 1);
            World.objects.Add(o);
            World.UpdateAutoSelection();
            int selected = World.selectedObject == o ? 1 : 0;
            if (selected == 0)
                return "0";
            o.x = player.x + 72;
            GameController.FrameCounter = 1;
            GameController.World.Update();
            int afterOne = World.selectedObject == o ? 1 : 0;
            GameController.FrameCounter = 2;
            GameController.World.Update();
            int afterTwo = World.selectedObject == o ? 1 : 0;
            return "1 " + afterOne + " " + afterTwo;
        }

        // A busy character in range before an element in range: what is selected ("none",
        // "character", "element").
        public static string BusyFirst(bool busy)
        {
            GameCharacter player = Setup(40, 8);
            GameCharacter other = new GameCharacter();
            other.SetPosition(player.x + 10, player.y);
            other.busy = busy;
            TaggedObject element = new TaggedObject("e", player.x + 20, player.y, 1);
            World.objects.Add(other);
            World.objects.Add(element);
            World.UpdateAutoSelection();
            string chosen = World.selectedObject == null ? "none" : World.selectedObject == other ? "character" : "element";
            return chosen + (GameScreen.selectedObject == other ? " screen" : "");
        }

        // SelectNextObject with count selectable objects (the first selected when any).
        public static string SelectNext(int count)
        {
            GameCharacter player = Setup(40, 8);
            for (int i = 0; i < count; i++)
                World.objects.Add(new TaggedObject("n" + i, player.x + i, player.y, 1));
            if (count > 0)
                World.selectedObject = (MapObject)World.objects.Get(0);
            World.autoSelectBlocked = true;
            World.SelectNextObject();
            string selected = World.selectedObject == null ? "none" : ((TaggedObject)World.selectedObject).tag;
            return selected + " blocked " + (World.autoSelectBlocked ? 1 : 0);
        }

        // SelectNextObject while the selected object is no longer in the list of three.
        public static string SelectNextAfterRemoval()
        {
            GameCharacter player = Setup(40, 8);
            for (int i = 0; i < 3; i++)
                World.objects.Add(new TaggedObject("n" + i, player.x + i, player.y, 1));
            World.selectedObject = new TaggedObject("gone", player.x, player.y, 1);
            World.SelectNextObject();
            return World.selectedObject == null ? "none" : ((TaggedObject)World.selectedObject).tag;
        }

        // The tags of the objects with these ys (tags A, B, C, ...) after SortObjects.
        public static string Sort(sbyte[] ys)
        {
            Setup(4, 4);
            ObjectList list = new ObjectList();
            for (int i = 0; i < ys.Length; i++)
                list.Add(new TaggedObject(((char)('A' + i)).ToString(), 0, ys[i], 1));
            World.SortObjects(list);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < list.Count(); i++)
                text.Append(((TaggedObject)list.Get(i)).tag);
            return text.ToString();
        }

        public static string ClearLists()
        {
            Setup(4, 4);
            World.groundEffects = new ObjectList();
            World.overlayEffects = new ObjectList();
            World.timedEffects = new ObjectList();
            World.objects.Add(new TaggedObject("o", 0, 0, 1));
            World.effects.Add(new TaggedObject("e", 0, 0, 1));
            World.decorations.Add(new TaggedObject("d", 0, 0, 1));
            World.ClearAllLists();
            return "counts " + (World.objects.Count() + World.effects.Count() + World.decorations.Count()) + " null " +
                (World.groundEffects == null ? 1 : 0) + (World.overlayEffects == null ? 1 : 0) + (World.timedEffects == null ? 1 : 0);
        }

        // Updates of an object and an effect over one frame with that asset set, with the ring
        // menu screen current or not, and whether the objects were sorted.
        public static string Frozen(int assetSet, bool ringCurrent)
        {
            Setup(40, 8);
            TaggedObject far = new TaggedObject("far", 0, 50, 1), near = new TaggedObject("near", 0, 10, 1);
            TaggedObject effect = new TaggedObject("fx", 0, 0, 1);
            World.objects.Add(far);
            World.objects.Add(near);
            World.effects.Add(effect);
            GameController.ResourceSet = assetSet;
            if (ringCurrent)
                GameController.CurrentScreen = RadialMenuScreen.GetInstance();
            int bob = World.markerBob;
            GameController.World.Update();
            GameController.ResourceSet = 0;
            GameController.CurrentScreen = null;
            return "objects " + (far.updates + near.updates) + " sorted " + (World.objects.Get(0) == near ? 1 : 0) + " effects " + effect.updates + " bob " + (World.markerBob - bob);
        }

        // ---- Painting -----------------------------------------------------------------------

        // PaintLayers of a plain map (no sky strip) with the camera at (x, y).
        public static string PlainMap(int x, int y)
        {
            Setup(4, 4);
            World.cellGraphics = new short[] { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
            World.stars.Add(new SlotEntry(x + 5, -40, 0));
            MapCamera.instance.x = x;
            MapCamera.instance.y = y;
            GameController.World.PaintLayers(surface);
            return recorder.Joined();
        }

        // The first sky and foreground strip drawn with the camera at x, and the star fills: one
        // star at (camera x - p + dx) for each dx.
        public static string Backdrop(int cameraX, sbyte[] starOffsets)
        {
            Setup(100, 8);
            World.skyImage = Picture("sky", 96, 82);
            GameController.World.mapImage = Picture("strip", 96, 40);
            MapCamera.instance.x = cameraX;
            int p = (int)(cameraX * 30.0 / 120.0);
            foreach (int dx in starOffsets)
                World.stars.Add(new SlotEntry(cameraX - p + dx, -50, 0));
            GameController.World.PaintBackground(surface);
            string firstSky = null, firstStrip = null;
            StringBuilder stars = new StringBuilder();
            foreach (string call in recorder.Calls)
            {
                if (firstSky == null && call.StartsWith("sky "))
                    firstSky = call;
                if (firstStrip == null && call.StartsWith("strip "))
                    firstStrip = call;
                if (call.StartsWith("rect ") && call.EndsWith(" 1 1"))
                    stars.Append(call).Append(';');
            }
            return "p " + p + "; " + firstSky + "; " + firstStrip + "; stars " + stars;
        }

        // The backdrop of a map at camera x 200 with the night mode and a sky strip or none, the
        // world map's two cloud pictures installed when pictures is 1: "clouds <made> drawn
        // <cloud draws> at <none, or same when they are the made clouds' places> other <draws of the second
        // picture> order <1 when every cloud comes after the last star and before the effect>".
        public static string Clouds(int night, int sky, int pictures)
        {
            Setup(100, 8);
            if (sky != 0)
                World.skyImage = Picture("sky", 96, 82);
            if (pictures != 0)
                WorldMapScreen.cloudImages = new GameImage[] { Picture("cloud", 40, 16), Picture("cloud1", 30, 12) };
            MapCamera.instance.x = 200;
            World.nightMode = (sbyte)night;
            int p = (int)(200 * 30.0 / 120.0);
            World.stars.Add(new SlotEntry(200 - p + 7, -50, 0));
            GameController.Effects.Clear();
            GameController.Effects.Add(new RecordedEffect());
            GameController.World.CreateClouds();
            GameController.World.PaintBackground(surface);
            GameController.Effects.Clear();
            StringBuilder expected = new StringBuilder(), drawn = new StringBuilder();
            World world = GameController.World;
            for (int i = 0; world.clouds != null && i < world.clouds.Length; i++)
                expected.Append("cloud ").Append(world.clouds[i].X).Append(' ').Append(world.clouds[i].Y).Append(';');
            int draws = 0, other = 0, lastStar = -1, firstCloud = -1, lastCloud = -1, effect = -1;
            for (int i = 0; i < recorder.Calls.Count; i++)
            {
                string call = recorder.Calls[i];
                if (call.StartsWith("cloud "))
                {
                    draws++;
                    drawn.Append(call).Append(';');
                    if (firstCloud < 0)
                        firstCloud = i;
                    lastCloud = i;
                }
                else if (call.StartsWith("cloud1 "))
                    other++;
                else if (call.StartsWith("rect ") && call.EndsWith(" 1 1"))
                    lastStar = i;
                else if (call == "effect")
                    effect = i;
            }
            int made = world.clouds != null ? world.clouds.Length : 0;
            string at = draws == 0 ? "none" : drawn.ToString() == expected.ToString() ? "same" : drawn + " not " + expected;
            return "clouds " + made + " drawn " + draws + " at " + at + " other " + other
                + " order " + (draws == 0 || (firstCloud > lastStar && lastStar >= 0 && effect > lastCloud) ? 1 : 0);
        }

        // PaintMap of a plain map under the scale-2 painter with the soft bar's size bar: the
        // first two calls (the black band under the usable screen) and, after a ';', the
        // command bar's height.
        public static string BlackBand(int bar)
        {
            IUiPainter saved = GameController.Painter;
            int savedBar = ScreenBase.softBarSize;
            try
            {
                IUiPainter painter = PainterProbe.Painter(2);
                Setup(4, 4);
                World.cellGraphics = new short[16];
                for (int i = 0; i < 16; i++)
                    World.cellGraphics[i] = -1;
                GameController.Painter = painter;
                ScreenBase.softBarSize = bar;
                GameController.World.PaintMap(surface);
                return recorder.Calls[0] + "; " + recorder.Calls[1] + "; command bar " + UiComponent.CommandBarHeight;
            }
            finally
            {
                GameController.Painter = saved;
                ScreenBase.softBarSize = savedBar;
                PainterProbe.UseScale(1);
            }
        }

        // An effect that notes its paint among the recorded calls.
        sealed class RecordedEffect : MapObject
        {
            public override void Paint(DrawSurface g) { recorder.Calls.Add("effect"); }
        }

        // A custom map's backdrop at camera x 0: the fills' colours and how many sky and
        // foreground strips were drawn.
        public static string CustomBackdrop()
        {
            Setup(100, 8);
            World.customMapId = 3;
            World.customSkyColour = new float[] { 1f, 0f, 0f, 1f };
            World.skyImage = Picture("sky", 96, 82);
            GameController.World.mapImage = Picture("strip", 96, 40);
            GameController.World.PaintBackground(surface);
            int sky = 0, strips = 0;
            foreach (string call in recorder.Calls)
            {
                if (call.StartsWith("sky "))
                    sky++;
                if (call.StartsWith("strip "))
                    strips++;
            }
            return "sky " + sky + " strips " + strips + " fill " + (int)(surface.red * 255) + " " + (int)(surface.green * 255) + " " + (int)(surface.blue * 255);
        }

        // PaintObjects of objects, decorations and effects (y per entry; tags O, D, E + index).
        public static string Merge(sbyte[] objectYs, sbyte[] decorationYs, sbyte[] effectYs)
        {
            Setup(4, 4);
            for (int i = 0; i < objectYs.Length; i++)
                World.objects.Add(new TaggedObject("O" + i, 0, objectYs[i], 1));
            for (int i = 0; i < decorationYs.Length; i++)
                World.decorations.Add(new TaggedObject("D" + i, 0, decorationYs[i], 1));
            for (int i = 0; i < effectYs.Length; i++)
                World.effects.Add(new TaggedObject("E" + i, 0, effectYs[i], 1));
            GameController.World.PaintObjects(surface);
            return TaggedObject.log.ToString().TrimEnd();
        }

        // As Merge, with each y a big-endian 16-bit pair of bytes (a server places objects at any
        // 16-bit y, also at and past the merge's sentinels at 10000).
        public static string MergeWide(sbyte[] objectYs, sbyte[] decorationYs, sbyte[] effectYs)
        {
            Setup(4, 4);
            sbyte[][] lists = { objectYs, decorationYs, effectYs };
            string[] tags = { "O", "D", "E" };
            for (int list = 0; list < 3; list++)
                for (int i = 0; i + 1 < lists[list].Length; i += 2)
                {
                    int y = (short)(((lists[list][i] & 0xFF) << 8) | (lists[list][i + 1] & 0xFF));
                    TaggedObject o = new TaggedObject(tags[list] + i / 2, 0, y, 1);
                    (list == 0 ? World.objects : list == 1 ? World.decorations : World.effects).Add(o);
                }
            GameController.World.PaintObjects(surface);
            return TaggedObject.log.ToString().TrimEnd();
        }

        // The selection marker over an object of that kind and height (none selected when kind
        // is -1), at marker bob 5: the pictures drawn.
        public static string Marker(int kind, int height, int assetSet)
        {
            Setup(4, 4);
            World.selectionMarkerImage = Picture("marker", 10, 10);
            if (kind != -1)
            {
                TaggedObject o = new TaggedObject("s", 50, 60, kind);
                o.height = (short)height;
                World.objects.Add(o);
                World.selectedObject = o;
            }
            World.markerBob = 5;
            GameController.ResourceSet = assetSet;
            GameController.World.PaintObjects(surface);
            GameController.ResourceSet = 0;
            return recorder.Joined();
        }

        // A failing paint of the first object: the rest of PaintObjects is skipped, the error
        // logged; the next call paints the others. Answers what was painted and whether it threw.
        public static string FailingPaint()
        {
            Setup(4, 4);
            TaggedObject bad = new TaggedObject("bad", 0, 1, 1);
            bad.failPaint = true;
            World.objects.Add(bad);
            World.objects.Add(new TaggedObject("good", 0, 2, 1));
            string threw = "no";
            try
            {
                GameController.World.PaintObjects(surface);
            }
            catch (Exception)
            {
                threw = "yes";
            }
            bad.failPaint = false;
            GameController.World.PaintObjects(surface);
            return "threw " + threw + "; painted " + TaggedObject.log.ToString().TrimEnd();
        }

        // The column counts of the three prerender parts of a map of that width.
        public static string PrerenderSplit(int width)
        {
            Setup(width, 2);
            World.BeginMapPrerender();
            if (World.prerenderImages == null)
                return "none";
            int ts = World.tileSize;
            return World.prerenderImages[0].width / ts + " " + World.prerenderImages[1].width / ts + " " + World.prerenderImages[2].width / ts +
                " h " + World.prerenderImages[0].height + " row " + World.prerenderRow;
        }

        // A 6 x 2 map with a sheet of two graphics, prerendered over World.Update frames: the row
        // after each frame that moved it, and the pictures of the tile layer before the last row
        // and after it; then the pixel at the centre of each cell read back from the textures.
        public static string Prerender()
        {
            Setup(6, 2);
            Texture2D sheetTexture = new Texture2D(24, 48);
            Color[] red = Block(new Color(1, 0, 0, 1)), blue = Block(new Color(0, 0, 1, 1));
            sheetTexture.SetPixels(0, 24, 24, 24, red);  // graphic 0: the top frame
            sheetTexture.SetPixels(0, 0, 24, 24, blue);  // graphic 1: the bottom frame
            sheetTexture.Apply();
            GameImage sheetImage = Picture("sheet", 24, 48);
            sheetImage.texture = sheetTexture;
            World.tileSheet = new SpriteSheet(sheetImage, 24, 24);
            World.cellGraphics = new short[] { 0, 1, 0, 1, -1, 0, 1, 1, 1, 0, 0, -1 };
            World.BeginMapPrerender();
            for (int i = 0; i < 3; i++)
                recorder.Names[World.prerenderImages[i]] = "part" + i;
            StringBuilder text = new StringBuilder("rows");
            string before = null;
            for (int frame = 0; frame < 60; frame++)
            {
                GameController.FrameCounter = frame;
                int row = World.prerenderRow;
                if (row == 1 && before == null)
                {
                    recorder.Calls.Clear();
                    GameController.World.PaintLayers(surface);
                    before = TileDraws();
                }
                GameController.World.Update();
                if (World.prerenderRow != row)
                    text.Append(' ').Append(frame).Append(':').Append(World.prerenderRow);
            }
            recorder.Calls.Clear();
            GameController.World.PaintLayers(surface);
            text.Append("; before ").Append(before).Append("; after ").Append(TileDraws()).Append("; pixels");
            for (int cell = 0; cell < 12; cell++)
            {
                int column = cell % 6, row = cell / 6;
                int part = column < 2 ? 0 : column < 4 ? 1 : 2;
                int x = (column - (part == 0 ? 0 : part == 1 ? 2 : 4)) * 24 + 12;
                Color c = World.prerenderImages[part].texture.GetPixel(x, (2 - row - 1) * 24 + 12);
                text.Append(' ').Append(c.a < 0.5f ? "-" : c.r > 0.5f ? "r" : "b");
            }
            return text.ToString();
        }

        // The tile layer's pictures among the recorded calls: "N sheet draws" or the parts.
        static string TileDraws()
        {
            int sheetDraws = 0;
            StringBuilder parts = new StringBuilder();
            foreach (string call in recorder.Calls)
            {
                if (call.StartsWith("sheet "))
                    sheetDraws++;
                else if (call.StartsWith("part"))
                    parts.Append(parts.Length > 0 ? ", " : "").Append(call);
            }
            return sheetDraws + " sheet draws" + (parts.Length > 0 ? ", " + parts : "");
        }

        static Color[] Block(Color colour)
        {
            Color[] block = new Color[24 * 24];
            for (int i = 0; i < block.Length; i++)
                block[i] = colour;
            return block;
        }

        // Managed bytes allocated on this thread by 100 sorts of 100 objects, by 4 prerender
        // rows after the first (whose graphics are then cached), and by 100 frame steps with
        // those objects: "sort S rows R frames F".
        public static string Allocations()
        {
            Setup(8, 6);
            for (int i = 0; i < 100; i++)
                World.objects.Add(new TaggedObject("a" + i, 0, (i * 37) % 101, 6));
            object[] order = new object[100];
            for (int i = 0; i < 100; i++)
                order[i] = World.objects.Get(i);
            World.SortObjects(World.objects);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int k = 0; k < 100; k++)
            {
                for (int i = 0; i < 100; i++)
                    World.objects.Set(order[i], i);
                World.SortObjects(World.objects);
            }
            long sort = GC.GetAllocatedBytesForCurrentThread() - before;
            Texture2D sheetTexture = new Texture2D(24, 48);
            GameImage sheetImage = Picture("sheet", 24, 48);
            sheetImage.texture = sheetTexture;
            World.tileSheet = new SpriteSheet(sheetImage, 24, 24);
            for (int i = 0; i < World.cellGraphics.Length; i++)
                World.cellGraphics[i] = (short)(i % 2);
            World.BeginMapPrerender();
            World.PrerenderNextRow();
            before = GC.GetAllocatedBytesForCurrentThread();
            for (int r = 0; r < 4; r++)
                World.PrerenderNextRow();
            long rows = GC.GetAllocatedBytesForCurrentThread() - before;
            World.PrerenderNextRow();
            GameController.World.Update();
            before = GC.GetAllocatedBytesForCurrentThread();
            for (int f = 0; f < 100; f++)
            {
                GameController.FrameCounter = f;
                GameController.World.Update();
            }
            long frames = GC.GetAllocatedBytesForCurrentThread() - before;
            return "sort " + sort + " rows " + rows + " frames " + frames;
        }

        // ---- Bad input ----------------------------------------------------------------------

        // A missing map record: OpenMapRecord's answer, and the graphics and height after LoadMap
        // of it (previously a 4 x 3 map of graphic 7).
        public static string MissingRecord(int n)
        {
            Setup(4, 3);
            for (int i = 0; i < World.cellGraphics.Length; i++)
                World.cellGraphics[i] = 7;
            string opened = World.OpenMapRecord(n) == null ? "null" : "stream";
            GameController.World.LoadMap(n, false);
            bool kept = World.cellGraphics.Length == 12;
            for (int i = 0; kept && i < World.cellGraphics.Length; i++)
                kept = World.cellGraphics[i] == 7;
            return opened + " graphics " + (kept ? "kept" : "changed") + " height " + World.mapHeight;
        }

        // The tile sheet of the unprefixed asset set from its records: by day its size, frame and
        // the colour at the centre of graphic 9 (column 1, row 1); then at night (a record that
        // is no picture) whether the day sheet stayed.
        public static string SheetFromRecords()
        {
            Setup(4, 4);
            World.loadedSheetVariant = -1;
            World.nightMode = 0;
            GameController.World.LoadTileSheet();
            SpriteSheet day = World.tileSheet;
            if (day == null)
                return "no day sheet";
            Color c = day.image.texture.GetPixel(24 + 12, day.image.height - 24 - 12);
            string text = "day " + day.image.width + " x " + day.image.height + " frame " + day.frameWidth + " graphic 9 " +
                ((int)Math.Round(c.r * 255) << 16 | (int)Math.Round(c.g * 255) << 8 | (int)Math.Round(c.b * 255)).ToString("X6");
            World.nightMode = 1;
            GameController.World.LoadTileSheet();
            return text + "; night kept " + (World.tileSheet == day ? 1 : 0) + " variant " + World.loadedSheetVariant;
        }

        // ---- Camera -------------------------------------------------------------------------

        static MapCamera WideCamera()
        {
            Setup(100, 20);
            MapCamera camera = MapCamera.instance;
            camera.maxX = 100 * 24 - 320;
            camera.maxY = 20 * 24 - 240;
            MapCamera.manual = true;
            return camera;
        }

        // From x 0 toward target 100: the first step's velocity, x and carry, then whether any of
        // 200 further frames passed the target and where it ends.
        public static string Scroll()
        {
            MapCamera camera = WideCamera();
            camera.targetX = 100;
            camera.Update();
            string first = "velocity " + camera.velocityX + " x " + camera.x + " carry " + camera.carryX;
            bool passed = false;
            float last = camera.x;
            bool backwards = false;
            for (int i = 0; i < 200; i++)
            {
                camera.Update();
                passed |= camera.x > 100;
                backwards |= camera.x < last;
                last = camera.x;
            }
            return first + "; passed " + (passed ? 1 : 0) + " backwards " + (backwards ? 1 : 0) + " end " + camera.x;
        }

        // A map of that width (cells, height 8) after Reset(1) and three frames: x and target x.
        public static string Narrow(int width, int playerX)
        {
            GameCharacter player = Setup(width, 8);
            player.SetPosition(playerX, 100);
            MapCamera camera = MapCamera.instance;
            camera.Reset(1);
            for (int i = 0; i < 3; i++)
                camera.Update();
            return "x " + camera.x + " target " + camera.targetX;
        }

        // A map of that height (cells, width 100) after Reset(mapKey) and a frame: y, target y
        // and max y.
        public static string Short(int height, int mapKey)
        {
            Setup(100, height);
            World.mapId = mapKey - 1;
            MapCamera camera = MapCamera.instance;
            camera.Reset(mapKey);
            camera.Update();
            return "y " + camera.y + " target " + camera.targetY + " max " + camera.maxY;
        }

        // Reset without a player: every field as it was.
        public static string ResetWithoutPlayer()
        {
            MapCamera camera = WideCamera();
            camera.x = 33; camera.y = 44; camera.targetX = 55; camera.targetY = 66; camera.zoom = 1.5f;
            GameSettings.Player = null;
            MapCamera.tileSpan = 7;
            MapCamera.leadDistance = 9;
            camera.Reset(5);
            return camera.x + " " + camera.y + " " + camera.targetX + " " + camera.targetY + " " + camera.maxX + " " + camera.maxY + " " + camera.zoom + " " + MapCamera.tileSpan + " " + MapCamera.leadDistance + " " + (MapCamera.manual ? 1 : 0);
        }

        // A vertical flick of speed 300 on a map narrower than the screen (so the camera follows)
        // with the player far below: whether the target was the follow target while it glided,
        // and the target y on the frame both speeds became 0.
        public static string FlingThenFollow()
        {
            GameCharacter player = Setup(10, 40);
            MapCamera camera = MapCamera.instance;
            camera.Reset(1);
            player.SetPosition(100, 700);
            int follow = 700 - (240 - (120 - 24 / 3));
            camera.flingY = 300;
            MapCamera.flinging = true;
            StringBuilder text = new StringBuilder();
            int frames = 0;
            bool followed = false;
            while (camera.flingY != 0 && frames < 500)
            {
                camera.Update();
                frames++;
                if (camera.flingY != 0)
                    followed |= camera.targetY == follow;
            }
            text.Append("followed while gliding ").Append(followed ? 1 : 0);
            text.Append("; target on the frame it stopped ").Append(camera.targetY).Append(" flinging ").Append(MapCamera.flinging ? 1 : 0).Append(" manual ").Append(MapCamera.manual ? 1 : 0);
            return text.ToString();
        }

        // CenterOn a point (screen pixels) of a 40 x 20 map: target x and y.
        public static string CenterOn(int x, int y)
        {
            Setup(40, 20);
            MapCamera camera = MapCamera.instance;
            camera.maxX = 40 * 24 - 320;
            camera.maxY = 20 * 24 - 240;
            camera.CenterOn(x, y);
            return "target " + camera.targetX + " " + camera.targetY + " fling end " + camera.flingEndTime;
        }
    }
}
