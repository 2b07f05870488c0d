using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // The arrival vehicle on a 40 x 20 tile map with its stop point at (200, 300), a 40-pixel
    // high picture, the local player standing, the shared transport closed (its send queue counts
    // what the vehicle asks for), each frame answered as one line.
    public static class VehicleProbe
    {
        static ArrivalVehicle vehicle;

        public static void Reset()
        {
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            TransportProbe.NameMainThread();
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.state = 0;
            GameSettings.Player.hidden = 0;
            World.mapWidth = 40;
            World.tileCodes = new sbyte[40 * 20];
            World.mapHeight = 20;
            World.mapId = 3;
            MapCamera.instance = new MapCamera();
            MapCamera.instance.maxX = 1000;
            MapCamera.instance.maxY = 1000;
            GameController.ScreenWidth = 960;
            GameController.FullHeight = 640;
            GameController.MessageBox = new MessageBox();
            GameController.ActiveDialog = null;
            GameController.TutorialFlag = false;
            UiComponent.Unit = 2;
            ArrivalVehicle.busy = 0;
            ArrivalVehicle.stopPoint = new SlotEntry(200, 300);
            GameImage picture = (GameImage)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameImage));
            picture.width = 116;
            picture.height = 40;
            ArrivalVehicle.vehicleImage = picture;
            vehicle = new ArrivalVehicle();
        }

        static string Line(string what)
        {
            GameCharacter player = GameSettings.Player;
            return what + ": x " + vehicle.x + " y " + vehicle.y + " speed " + vehicle.speed + " phase " + ArrivalVehicle.phase + " busy " + ArrivalVehicle.busy +
                   " player " + player.state + (player.hidden != 0 ? " hidden" : " shown") + " playerY " + player.y + " sent " +
                   NetTransport.GetInstance().SendQueueCount + (GameController.ActiveDialog != null ? " notice" : "");
        }

        // Start(mode) with the vehicle already busy or the player frozen as asked, then the frames.
        public static string[] Run(int mode, int frames, bool alreadyBusy, int playerState)
        {
            Reset();
            ArrivalVehicle.busy = (byte)(alreadyBusy ? 1 : 0);
            GameSettings.Player.state = (sbyte)playerState;
            List<string> lines = new List<string>();
            vehicle.Start((sbyte)mode);
            lines.Add(Line("start"));
            for (int i = 1; i <= frames; i++)
            {
                vehicle.Update();
                lines.Add(Line("frame " + i));
            }
            return lines.ToArray();
        }
    }
}
