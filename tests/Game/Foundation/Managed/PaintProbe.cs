using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Records the pictures a surface is asked to draw, by the name the probe gave each picture:
    // "name x y transform anchor"; pictures without a name (text glyphs) are left out.
    public sealed class PictureRecorder : ISurfaceRecorder
    {
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();
        public readonly List<string> Calls = new List<string>();
        public void SetColor(int rgb) { }
        public bool FillRect(int x, int y, int width, int height) { return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name;
            if (image != null && Names.TryGetValue(image, out name))
                Calls.Add(name + " " + x + " " + y + " " + transform + " " + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // A font of a kind that notes each text it draws ("kind text x y anchor") and draws it.
    public sealed class NotingFont : UiFont
    {
        public static readonly List<string> Texts = new List<string>();
        readonly int kind;

        public NotingFont(int kind) : base(kind) { this.kind = kind; }

        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            Texts.Add(kind + " " + text + " " + x + " " + y + " " + (int)anchor);
            base.DrawString(g, text, x, y, anchor);
        }
    }

    // A character wearing figure templates of the probe's own (each one icon of a picture of its
    // own, offsets (1, -20) at frame 0) painted on a recording surface: Paint and PaintAt in
    // the cases the options name, answered as the pictures drawn in order.
    public static class PaintProbe
    {
        static PictureRecorder recorder;

        static GameImage Picture(string name, int width, int height)
        {
            GameImage image = new GameImage();
            image.width = width;
            image.height = height;
            recorder.Names[image] = name;
            return image;
        }

        // Template id with its layer; its icon is frame rectangle id (of a picture "t<id>").
        static void AddTemplate(DataTemplate[] table, List<FrameRegion> frames, int id, int layer)
        {
            MapLabel label = new MapLabel();
            label.id = (short)id;
            label.kind = -1;
            label.layer = (sbyte)layer;
            label.iconIds[0] = (short)frames.Count;
            label.offsetsX[0] = 1;
            label.offsetsY[0] = -20;
            FrameRegion rect = new FrameRegion();
            rect.id = (short)frames.Count;
            rect.imageId = (short)(1000 + id);
            rect.width = 10;
            rect.height = 20;
            frames.Add(rect);
            ImageRecord image = new ImageRecord();
            image.id = rect.imageId;
            image.image = Picture("t" + id, 40, 40);
            GameDataCache.Images.Put(GameDataCache.KeyText(image.id), image);
            table[id] = label;
        }

        static void Prepare()
        {
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            recorder = new PictureRecorder();
            GameDataCache.ResetForTests();
            DataTemplate[] table = new DataTemplate[700];
            List<FrameRegion> frames = new List<FrameRegion>();
            AddTemplate(table, frames, 10, 30);
            AddTemplate(table, frames, 41, GameCharacter.BodyLayer);
            AddTemplate(table, frames, 45, GameCharacter.BodyLayer);
            AddTemplate(table, frames, 52, 52);
            AddTemplate(table, frames, 60, 31);
            AddTemplate(table, frames, GameCharacter.RestingOverlayRecord, 41);
            GameDataCache.Templates = table;
            GameDataCache.Frames = frames.ToArray();
            World.ShadowImage = Picture("shadow", 12, 6);
            GameCharacter.IconSheet = new SpriteSheet(Picture("badge", 9, 90), 9, 9);
            if (!(GameController.Font6 is NotingFont))
                GameController.Font6 = new NotingFont(6);
            if (!(GameController.Font7 is NotingFont))
                GameController.Font7 = new NotingFont(7);
            NotingFont.Texts.Clear();
            World.mapId = -1;
            GameScreen.selectedObject = null;
            World.objects = new ObjectList();
            NoticeScreen.GetInstance().Options[0] = 0;
            MapCamera.GetInstance().x = 0;
            GameController.ScreenWidth = 960;
            GameController.CurrentScreen = null;
            GameSettings.Player = null;
            UiComponent.FontHeight5 = 10;
        }

        // The character at (x, y) with the facing at the display scale, wearing 10 (layer 30),
        // 41 (the body layer), 52 (layer 52) and 60 (layer 31), badge 2, name width 20.
        // Options (space-separated): hidden, radial, overlay (current screens), player (the local
        // player), hide-names, selected, map24, map53, action45, action6, rest (idle timer 0),
        // missing (also wears 99, which has no record), lifted (vertical offset -3, seat -6),
        // camera100, at (PaintAt at (300, 400)), at-label (with the label).
        // Staged here, painted in the next repaint (SurfaceCases.Custom), read with Result.
        public static void Stage(int x, int y, int facing, int unit, string options)
        {
            Prepare();
            List<string> set = new List<string>(options.Split(' '));
            UiComponent.Unit = unit;
            GameCharacter c = new GameCharacter();
            c.x = x;
            c.y = y;
            c.facing = (sbyte)facing;
            foreach (int id in set.Contains("missing") ? new int[] { 10, 99, 41, 52, 60 } : new int[] { 10, 41, 52, 60 })
            {
                ItemEntry item = new ItemEntry();
                item.itemId = (short)id;
                c.AddItem(item);
            }
            c.name = "Bo";
            c.nameWidth = 20;
            c.badgeFrame = 2;
            c.idleTimer = (short)(set.Contains("rest") ? 0 : 50);
            if (set.Contains("hidden")) c.hidden = 1;
            if (set.Contains("radial")) GameController.CurrentScreen = RadialMenuScreen.GetInstance();
            if (set.Contains("overlay")) GameController.CurrentScreen = ListOverlayScreen.GetInstance();
            if (set.Contains("player")) GameSettings.Player = c;
            if (set.Contains("hide-names")) NoticeScreen.GetInstance().Options[0] = 1;
            if (set.Contains("selected")) GameScreen.selectedObject = c;
            if (set.Contains("map24")) World.mapId = 24;
            if (set.Contains("map53")) World.mapId = 53;
            if (set.Contains("action45")) c.action = 45;
            if (set.Contains("action6")) c.action = 6;
            if (set.Contains("camera100")) MapCamera.GetInstance().x = 100;
            if (set.Contains("lifted"))
            {
                c.verticalOffset = -3;
                c.seatOffset = -6;
            }
            bool at = set.Contains("at") || set.Contains("at-label"), withLabel = set.Contains("at-label");
            SurfaceCases.Custom = delegate(DrawSurface surface)
            {
                SurfaceCases.Custom = null;
                surface.Recorder = recorder;
                if (at)
                    c.PaintAt(surface, 300, 400, withLabel);
                else
                    c.Paint(surface);
                surface.Recorder = null;
                UiComponent.Unit = 1;
            };
        }

        // The pictures the staged paint drew, in order, " | " between them.
        public static string Result()
        {
            return string.Join(" | ", recorder.Calls.ToArray());
        }

        // The texts the name fonts drew in the staged paint, " | " between them.
        public static string NameTexts()
        {
            return string.Join(" | ", NotingFont.Texts.ToArray());
        }

        // A character (id 5) wearing 10 and, when wearing, its companion (record 70 of the
        // companion layer) joins the map (World.AddObject); with set, SetCompanion(71) follows.
        // "companion c items n figures f linked o removed r": f the companion figures in
        // World.objects, o the owner id of the figure FindLinkedObjectById(5) finds (none), r the
        // objects left after World.RemoveObject of the character.
        public static string Companion(bool wearing, bool set)
        {
            Prepare();
            foreach (int id in new int[] { 70, 71 })
            {
                MapLabel record = new MapLabel();
                record.id = (short)id;
                record.layer = GameCharacter.CompanionLayer;
                GameDataCache.Templates[id] = record;
            }
            GameCharacter c = new GameCharacter();
            c.id = 5;
            foreach (int id in wearing ? new int[] { 10, 70 } : new int[] { 10 })
            {
                ItemEntry item = new ItemEntry();
                item.itemId = (short)id;
                c.AddItem(item);
            }
            World.AddObject(c);
            if (set)
                c.SetCompanion(71);
            int figures = 0;
            for (int i = 0; i < World.objects.Count(); i++)
                if (World.objects.Get(i) is CompanionEntity)
                    figures++;
            CompanionEntity linked = World.FindLinkedObjectById(5);
            string result = "companion " + c.companionId + " items " + c.items.Count() + " figures " + figures
                + " linked " + (linked == null ? "none" : linked.leader.id.ToString());
            if (World.FindLinkedObjectById(6) != null)
                result += " (a figure for id 6)";
            World.RemoveObject(c);
            return result + " removed " + World.objects.Count();
        }
    }
}
