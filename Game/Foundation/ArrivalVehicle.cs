using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Foundation
{
    // The vehicle that brings the local player into a map and takes it away: its picture slides
    // in from the right of the map's stop point, slows down, stops and drives off to the left.
    // On arrival the player steps out at the stop; on departure the player boards and the game
    // asks the server to leave, and once the vehicle has left the screen the loading notice shows
    // until the next map arrives. Only one runs at a time; while busy the world and the main
    // screen hold the player at the stop point.
    public class ArrivalVehicle
    {
        public int x;
        public int y;
        // Pixels moved left per frame.
        public int speed;
        // How fast the speed changes: 15 while arriving, 8 after the stop.
        public int rate;
        public int accumulator;

        // Loaded by the controller's shared pictures; null until then.
        public static GameImage vehicleImage;
        // Its name in the UI pack (tools/databuilder/GameSharedPictures.h).
        public const string PictureName = "ArrivalVehicle";
        // 1 while slowing down, -1 after the stop.
        public static sbyte phase;
        // 1 arrival, -1 departure.
        public static sbyte mode;
        public static SlotEntry stopPoint;
        public static byte busy;
        public static byte departureSent;

        const int VehicleWidth = 58;

        public void Start(sbyte newMode)
        {
            GameCharacter player = GameSettings.Player;
            if (busy != 0 || player == null || player.state == -1)
                return;
            int u = UiComponent.Unit;
            int pictureHeight = vehicleImage != null ? vehicleImage.height : 0;
            mode = newMode;
            y = World.mapHeight * World.tileSize - pictureHeight / u + 10;
            x = stopPoint.X + 300;
            MapCamera camera = MapCamera.GetInstance();
            if (mode == 1)
            {
                camera.CenterOn(stopPoint.X, (int)camera.y + GameController.FullHeight / 2);
                camera.x = camera.targetX;
                player.y = (int)camera.targetY - World.tileSize;
                player.targetY = player.y;
            }
            rate = 15;
            speed = 15;
            accumulator = 0;
            phase = 1;
            busy = 1;
            player.SetState(-1);
            MapCamera.freeScroll = true;
            departureSent = 0;
            if (mode == 1)
                player.hidden = 1;
        }

        public void Update()
        {
            GameCharacter player = GameSettings.Player;
            MapCamera camera = MapCamera.GetInstance();
            if (phase == -1 && mode == -1 && departureSent == 0)
            {
                GameRequests.GetInstance().SendCmdM1(8);
                departureSent = 1;
                if (player != null)
                    player.hidden = 1;
            }
            x -= speed;
            accumulator += IntMath.Abs(rate - speed / 2);
            if (accumulator >= 20)
            {
                accumulator = 0;
                speed -= phase;
                if (speed == 0)
                    Stop(player, camera);
                else if (mode == 1 && phase == 1)
                    FollowArrival(camera);
            }
            if ((x + VehicleWidth) * UiComponent.Unit < camera.x)
            {
                busy = 0;
                if (mode == -1)
                    GameController.ShowLoading();
            }
        }

        // The stop: the player steps out (or has boarded, for a departure) and the vehicle
        // speeds up again; in the tutorial the guide shows the map's next step.
        void Stop(GameCharacter player, MapCamera camera)
        {
            phase = -1;
            rate = 8;
            if (player != null)
            {
                player.SetState(0);
                player.hidden = 0;
            }
            MapCamera.freeScroll = false;
            camera.FollowPlayer();
            if (!GameController.TutorialFlag)
                return;
            if (World.mapId == 9)
                StartGuide().NextStepFirstLesson();
            else if (World.mapId == 25)
                StartGuide().NextStepSecondLesson(GameScreen.GetInstance());
            else if (World.mapId == 13 && TutorialGuide.FifthStep < 8)
                StartGuide().NextStepFifthLesson();
        }

        static TutorialGuide StartGuide()
        {
            TutorialGuide guide = new TutorialGuide();
            GameController.Guide = guide;
            return guide;
        }

        // While arriving and slowing down the camera keeps up with the vehicle inside the map.
        static void FollowArrival(MapCamera camera)
        {
            camera.Update();
            if (camera.targetX > camera.maxX)
                camera.targetX = camera.maxX;
            if (camera.targetY > camera.maxY)
                camera.targetY = camera.maxY;
            if (camera.targetX < 0)
                camera.targetX = 0;
            camera.x = camera.targetX;
            camera.y = camera.targetY;
        }

        public void Draw(DrawSurface surface)
        {
            if (vehicleImage == null)
                return;
            int u = UiComponent.Unit;
            int bob = speed > 1 && GameController.FrameCounter % 6 < 3 ? 1 : 0;
            surface.DrawImage(vehicleImage, x * u, (y + bob) * u, DrawSurface.HCenter | DrawSurface.Bottom);
        }
    }

    // A record of single bytes that the areas read, filled by the area message handler's 7:
    // the value's text, the identifier, two numbers 0..15, two flags and the value.
    public class AreaRecord
    {
        public string valueText;
        public sbyte id;
        public byte low;
        public byte high;
        public byte first;
        public byte second;
        public int value;

        public AreaRecord() { }
    }
}
