using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // HandleMapTap over a 40 x 40 cell map of unlabelled tiles (code 80) with one cell of the
    // given code under map point (labelX, labelY), the player (id 1) at (200, 200), the camera at
    // (30.5, 20.5), a top bar of 10 and the ring menu's double. Objects come as groups of six
    // ints: kind, id, x, y, name length (names "Abcdefghijkl" cut to it), and 1 for a character.
    // The result: "<handled> | <ring calls> | mode <player walk mode> ring <open flag> |
    // <command labels> | <target points>".
    public static class MapTapProbe
    {
        public static string Tap(int scale, int tapX, int tapY, int mapId, int labelX, int labelY, int code, int[] objects)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.SelectLabelSet(false);
            DataProbe.Reset();
            TargetAction.requests = null;
            RingMenuDouble ring = RingMenuDouble.Install();
            UiComponent.Unit = scale;
            UiComponent.Zoom = 1f;
            MapObject.scale = scale;
            World.mapId = mapId;
            World.mapWidth = 40;
            World.mapHeight = 40;
            World.tileSize = 24;
            sbyte[] codes = new sbyte[40 * 40];
            for (int i = 0; i < codes.Length; i++)
                codes[i] = 80;
            World.tileCodes = codes;
            int cell = World.GetTileIndex(labelX, labelY);
            if (cell >= 0)
                codes[cell] = (sbyte)code;
            if (GameController.World == null)
                GameController.World = new World();
            GameController.TopOffset = 10;
            MapCamera camera = MapCamera.GetInstance();
            camera.x = 30.5f;
            camera.y = 20.5f;
            GameCharacter player = new GameCharacter();
            player.id = 1;
            player.x = 200;
            player.y = 200;
            GameSettings.Player = player;
            World.tapPoint.X = tapX;
            World.tapPoint.Y = tapY;
            World.ringOpen = false;
            World.lastTapped = null;
            GameScreen.selectedObject = null;
            World.objects = new ObjectList();
            for (int i = 0; i + 5 < objects.Length; i += 6)
            {
                MapWalker o = objects[i + 5] != 0 ? new GameCharacter() : new MapWalker();
                o.kind = (sbyte)objects[i];
                o.id = objects[i + 1];
                o.x = objects[i + 2];
                o.y = objects[i + 3];
                o.name = "Abcdefghijkl".Substring(0, objects[i + 4]);
                World.objects.Add(o);
            }
            bool handled;
            try
            {
                handled = painter.HandleMapTap();
            }
            finally
            {
                GameController.TopOffset = 0;
            }
            List<string> labels = new List<string>();
            List<string> points = new List<string>();
            for (int i = 0; ring.lastCommands != null && i < ring.lastCommands.Count(); i++)
            {
                SoftCommand c = (SoftCommand)ring.lastCommands.Get(i);
                labels.Add((c is TileCommand ? "tile:" : "target:") + c.Label);
            }
            for (int i = 0; ring.lastTargets != null && i < ring.lastTargets.Count(); i++)
            {
                SlotEntry p = (SlotEntry)ring.lastTargets.Get(i);
                points.Add(p.X + "," + p.Y + "#" + p.Value);
            }
            return (handled ? "true" : "false") + " | " + string.Join(", ", ring.calls.ToArray()) + " | mode " + player.pairMode
                + " ring " + (World.ringOpen ? 1 : 0) + " | " + string.Join(", ", labels.ToArray()) + " | " + string.Join(" ", points.ToArray());
        }

        public static string Suffix() { PainterProbe.Painter(1); return UiPainter.NameCutSuffix; }

        // The game's integer distance of a point dx to the right.
        public static int Distance(int dx) { return ScreenMath.Distance(200 + dx, 200, 200, 200); }
        public static string Label(int n) { return TileLabelSets.First[n]; }
    }
}
