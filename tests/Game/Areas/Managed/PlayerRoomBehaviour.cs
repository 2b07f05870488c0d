using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour for a room visit in the player: at its 10th update it makes the
    // painters' shared pictures and starts the connection; at its 12th it visits the local
    // player's own room as the game does after the house info: the room handler installed, the
    // owner pending, -67 with 0 (the server answers with the house and tile set, the tile set when
    // it is asked for, then the room). Once the room screen is current it logs the room
    // ("[room] entered: ..."), logs the camera on the five updates before the 20th, then captures RoomShot, 5 later steps onto the door
    // cell (the tile trigger, as a walk onto it does) and 5 later quits. The fixed step and the
    // scripted input are the test's.
    public class PlayerRoomBehaviour : ScriptHost
    {
        public const string RoomShot = "room.png";
        public const int LocalId = 77;

        int enteredAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Ruth";
                GameController.StartConnection();
            }
            if (updateCount == 12)
                Visit();
            GameScreenAlt room = GameScreenAlt.Instance;
            if (enteredAt < 0 && room != null && GameController.CurrentScreen == room)
            {
                enteredAt = updateCount;
                Debug.Log("[room] entered: size " + World.mapWidth + " " + World.mapHeight + " entrance " + room.entrance.X + " " + room.entrance.Y +
                          " tile set " + room.tileSet.id + " threshold " + GameScreenAlt.WallThreshold + " unit " + UiComponent.Unit +
                          " zoom " + UiComponent.Zoom + " top " + GameController.TopOffset);
            }
            // The camera over the last frames before the screenshot: a room narrower than the
            // screen is centred and stays put.
            if (enteredAt >= 0 && updateCount > enteredAt + 14 && updateCount < enteredAt + 20)
            {
                MapCamera still = MapCamera.GetInstance();
                Debug.Log("[room] camera " + (int)still.x + " " + (int)still.y + " screen " + GameController.ScreenWidth);
            }
            if (enteredAt >= 0 && updateCount == enteredAt + 20)
            {
                Application.CaptureScreenshot(RoomShot);
                // The camera of the frame just drawn (it settles after the entry).
                MapCamera camera = MapCamera.GetInstance();
                Debug.Log("[room] screenshot camera " + (int)camera.x + " " + (int)camera.y);
            }
            if (enteredAt >= 0 && updateCount == enteredAt + 25)
            {
                int door = System.Array.IndexOf(World.tileCodes, (sbyte)GameScreenAlt.DoorCode);
                bool left = door >= 0 && GameController.World.HandleTileTrigger(World.CellX(door) + 12, World.CellY(door) + 12);
                Debug.Log("[room] door " + (door >= 0 ? World.CellX(door) + " " + World.CellY(door) : "none") + " left " + left);
            }
            if (enteredAt >= 0 && updateCount == enteredAt + 30)
                Application.Quit();
        }

        void Visit()
        {
            LoginFormExit.Leave();
            if (GameSettings.Player == null)
                GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = LocalId;
            ScreenAltMessageHandler.Install();
            GameScreen.PendingRoomOwner = LocalId;
            GameController.ShowLoading();
            MapRequests.GetInstance().SendCmdM67(0);
            Debug.Log("[room] visit");
        }
    }
}
