using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The map-tap commands and actions with the ring menu's double, requests on DataProbe's
    // transport and the stand-ins' log read by the test.
    public static class TapActionProbe
    {
        static RingMenuDouble ring;

        static void Reset(int unit, int mapId, int camX, int camY)
        {
            DataProbe.Reset();
            TargetAction.requests = new GameRequests(DataProbeTransport());
            ring = RingMenuDouble.Install();
            UiComponent.Unit = unit;
            UiComponent.Zoom = 1f;
            World.mapId = mapId;
            World.lastTapped = null;
            GameScreen.selectedObject = null;
            MapCamera camera = MapCamera.GetInstance();
            camera.x = camX;
            camera.y = camY;
        }

        static INetTransport DataProbeTransport()
        {
            return (INetTransport)typeof(DataProbe).GetField("transport",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).GetValue(null);
        }

        // The server character's message: catalogue entry 0 and the action's suffix.
        public static string Message()
        {
            if (GameTexts.Text0 == null)
                new GameTextsOverlay();
            return GameTexts.Text0 + TargetAction.ServerCharacterSuffix;
        }

        // The shared list screen of area 24, recording the commands it gets into the ring's
        // calls.
        sealed class ListScreenDouble : FarmScreen
        {
            public RingMenuDouble log;
            public override void OnCommand(int id) { log.calls.Add("list screen " + id); }
        }

        // TileAction.Run for a tap at (x, y) (map pixels at display scale) on a floor map of 12 x
        // 10 cells. Bit i of cells makes the i-th cell the action may try (the tapped one, then
        // right, left, below, above, a tile away) the request cell -125 + i, whose trigger sends
        // -95 with i: the requests show which cell ran.
        public static string RunTile(int unit, int x, int y, int cells)
        {
            Reset(unit, 26, 0, 0);
            GameScreen.gameRequests = new GameRequests(DataProbeTransport());
            GameScreen.pendingSet = 0;
            GameScreen.pendingKind = 0;
            World.mapWidth = 12;
            World.mapHeight = 10;
            World.tileCodes = new sbyte[12 * 10];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = 80;
            int px = x / unit, py = y / unit;
            int[] dx = { 0, 24, -24, 0, 0 }, dy = { 0, 0, 0, 24, -24 };
            for (int i = 0; i < 5; i++)
                if ((cells & 1 << i) != 0)
                    World.tileCodes[World.GetTileIndex(px + dx[i], py + dy[i])] = (sbyte)(-125 + i);
            if (GameController.World == null)
                GameController.World = new World();
            World.tapPoint.X = x;
            World.tapPoint.Y = y;
            try
            {
                new TileAction().Run();
            }
            finally
            {
                GameScreen.gameRequests = null;
            }
            return DataProbe.Sent();
        }

        // TargetAction.Run on a character (kind 0) or another walker (kind 3) with that id at
        // (x, y): the ring's calls, the last tapped and selected objects (1 when the target),
        // the message shown, the requests.
        public static string RunTarget(int unit, int mapId, int camX, int camY, int kind, int id, int x, int y)
        {
            Reset(unit, mapId, camX, camY);
            MapWalker target = kind == 0 ? new GameCharacter() : new MapWalker();
            target.kind = (sbyte)kind;
            target.id = id;
            target.x = x;
            target.y = y;
            GameController.MessageBox.text = "";
            FarmScreen savedList = FarmScreen.instance;
            FarmScreen.instance = new ListScreenDouble { log = ring };
            try
            {
                new TargetAction(target).Run();
            }
            finally
            {
                FarmScreen.instance = savedList;
            }
            return string.Join(", ", ring.calls.ToArray()) + " | last " + (World.lastTapped == target ? 1 : 0)
                + " selected " + (GameScreen.selectedObject == target ? 1 : 0) + " | message '" + GameController.MessageBox.text
                + "' | " + DataProbe.Sent();
        }

        // The commands' labels and icons: a tile command draws frame 1 of the ring's sheet, a
        // target command the target's figure; the sheet frames are 10 x 10.
        public static string Icons()
        {
            Reset(1, 26, 0, 0);
            ring.sheet = new SpriteSheet(DrawRecorder.Image(10, 30), 10, 10);
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            TileCommand tile = new TileCommand("Well", new TileAction());
            tile.DrawIcon(surface, 40, 50);
            MapWalker walker = new MapWalker();
            TargetCommand target = new TargetCommand("Bo", new TargetAction(walker), walker);
            target.DrawIcon(surface, 40, 50);
            return tile.Label + " " + target.Label + " " + (target.target == walker ? 1 : 0) + " | " + string.Join("; ", recorder.Calls.ToArray());
        }
    }
}
