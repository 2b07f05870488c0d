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

        public static string Message() { return TargetAction.ServerCharacterText + TargetAction.ServerCharacterSuffix; }

        // TileAction.Run for a tap at (x, y) (map pixels at display scale).
        public static void RunTile(int unit, int x, int y)
        {
            Reset(unit, 26, 0, 0);
            World.tapPoint.X = x;
            World.tapPoint.Y = y;
            new TileAction().Run();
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
            new TargetAction(target).Run();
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
