using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The map camera over a room: a room of some width (one wall row, floor below, no door) is
    // entered on a 960 x 640 screen at display scale 2 and zoom 1, optionally while the arrival
    // of the map before is still running (its vehicle slowing down, the camera held by it), and
    // the room screen's frame step runs a number of times. Answers the camera x after every
    // frame, the camera's limits and whether the arrival still runs. The controller's statics
    // the probe changes are put back.
    public static class RoomCameraProbe
    {
        public static string Frames(int width, int arrivalRunning, int manual, int frames)
        {
            int savedUnit = UiComponent.Unit, savedWidth = GameController.ScreenWidth, savedHeight = GameController.FullHeight,
                savedCenter = GameController.CenterX;
            float savedZoom = UiComponent.Zoom;
            ScreenBase savedScreen = GameController.CurrentScreen;
            GameCharacter savedPlayer = GameSettings.Player;
            short savedThreshold = GameScreenAlt.WallThreshold;
            string result;
            try
            {
                UiComponent.Unit = 2;
                UiComponent.Zoom = 1.0f;
                GameController.ScreenWidth = 960;
                GameController.FullHeight = 640;
                GameController.CenterX = 480;
                GameScreenAlt.Instance = null;
                GameScreenAlt.WallThreshold = 2;
                GameCharacter player = new GameCharacter();
                player.id = 1;
                GameSettings.Player = player;
                World.ClearAllLists();
                if (arrivalRunning != 0)
                {
                    // The vehicle of the outdoor map before, still slowing down.
                    ArrivalVehicle vehicle = World.entrySequence;
                    vehicle.x = 400;
                    vehicle.speed = vehicle.rate = 15;
                    vehicle.accumulator = 0;
                    ArrivalVehicle.phase = 1;
                    ArrivalVehicle.mode = 1;
                    ArrivalVehicle.busy = 1;
                    MapCamera.freeScroll = true;
                }
                const int height = 4;
                short[] grid = new short[width * height];
                for (int i = 0; i < grid.Length; i++)
                    grid[i] = (short)(i < width ? 2 : 0);
                GameScreenAlt room = GameScreenAlt.GetInstance();
                room.Enter(1, 1, grid, width, new ObjectList(), new ObjectList());
                if (manual != 0)
                    MapCamera.manual = true;
                MapCamera camera = MapCamera.GetInstance();
                List<string> xs = new List<string>();
                for (int f = 0; f < frames; f++)
                {
                    GameController.FrameCounter++;
                    room.Update();
                    xs.Add(((int)camera.x).ToString());
                }
                result = "x " + string.Join(" ", xs.ToArray()) + " | max " + (int)camera.maxX + " | arrival " + ArrivalVehicle.busy
                    + " free scroll " + MapCamera.freeScroll;
            }
            catch (Exception e)
            {
                result = "raised " + e.GetType().Name + ": " + e.Message;
            }
            ArrivalVehicle.busy = 0;
            MapCamera.freeScroll = false;
            UiComponent.Unit = savedUnit;
            UiComponent.Zoom = savedZoom;
            GameController.ScreenWidth = savedWidth;
            GameController.FullHeight = savedHeight;
            GameController.CenterX = savedCenter;
            GameController.CurrentScreen = savedScreen;
            GameSettings.Player = savedPlayer;
            GameScreenAlt.WallThreshold = savedThreshold;
            World.ClearAllLists();
            return result;
        }
    }
}
