using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The owner furnishes the room in the player: the visit of PlayerRoomBehaviour (connection at
    // update 10, the own room asked for at 12), then, once the room screen is current, the owner
    // starts placing catalog item 900 and buys it on cell (4, 2) (-74; the peer's -74 reply puts
    // it in the room), opens move mode (menu 8) and moves it with the pointer as a finger would:
    // a tap on the item picks it up, a press on it dragged one cell down and released carries it,
    // a tap drops it (-71). Then move mode ends (command 4) and the owner steps onto the door
    // (50 with 21, 0). Each step logs a "[edit]" line.
    public class PlayerRoomEditBehaviour : ScriptHost
    {
        public const int LocalId = 77;
        public const short ItemId = 900;
        public const int ItemColumn = 4, ItemRow = 2;

        int enteredAt = -1;
        int step;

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
                Debug.Log("[edit] entered");
            }
            if (enteredAt < 0)
                return;
            int t = updateCount - enteredAt;
            if (t == 10)
                Buy(room);
            else if (t > 10 && step == 0 && room.placedItems.Count() > 0)
                BeginMoving(room);
            else if (step >= 1 && step <= 5)
                MoveStep(room);
            else if (step == 6 && t % 3 == 0)
                Leave(room);
            else if (step == 7 && t % 3 == 0)
                Application.Quit();
            if (t == 400)
            {
                Debug.Log("[edit] gave up at step " + step);
                Application.Quit();
            }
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
        }

        // Placing entry 900 with the cursor on the middle of the cell, then the purchase with the
        // first currency. The catalog popup the purchase reopens is closed again.
        void Buy(GameScreenAlt room)
        {
            GameDataCache.ObjectKinds = new ObjectList();
            MarkerEntry entry = new MarkerEntry();
            entry.id = ItemId;
            entry.name = "Seats/Stool";
            entry.listed = 1;
            entry.value = 1;
            entry.slots.Add(new SlotEntry(0, 0));
            GameDataCache.ObjectKinds.Add(entry);
            new StartPlacingAction("Stool", room, 0).Run();
            room.cursorX = ItemColumn * 24 + 12;
            room.cursorY = ItemRow * 24 + 12;
            int blocked = room.IsPlacementBlocked(entry, room.cursorX - 12, room.cursorY - 12);
            new BuyItemAction(room, entry, 1, "Stool").Run();
            GameController.PopupMenu.closeAction = null;
            GameController.PopupMenu.Close();
            Debug.Log("[edit] bought, blocked " + blocked + " placing " + GameScreenAlt.Placing + " editing " + GameScreenAlt.Editing);
        }

        void BeginMoving(GameScreenAlt room)
        {
            MapMarker item = (MapMarker)room.placedItems.Get(0);
            Debug.Log("[edit] added " + item.entryId + " at " + item.x + "," + item.y + " code " + World.tileCodes[item.y / 24 * World.mapWidth + item.x / 24]);
            room.OnMenuItem(8);
            Debug.Log("[edit] moving " + GameScreenAlt.Moving + " editing " + GameScreenAlt.Editing);
            step = 1;
        }

        // The pointer in logical units over a map pixel (the inverse of the editor's mapping).
        // The room is narrower than the screen, so the camera stays where it is and the frame
        // that handles the event sees the same camera.
        static int PointerX(int mapX)
        {
            return (int)((mapX * UiComponent.Unit - MapCamera.GetInstance().x) * UiComponent.Zoom);
        }

        static int PointerY(int mapY)
        {
            return (int)((mapY * UiComponent.Unit - MapCamera.GetInstance().y) * UiComponent.Zoom);
        }

        // One step a frame; the pointer events latch for the next frame's input step.
        void MoveStep(GameScreenAlt room)
        {
            int x = ItemColumn * 24 + 12, y = ItemRow * 24 + 12, below = y + 24;
            switch (step)
            {
            case 1:
                // A tap on the item: picked up.
                GameController.OnPointerPressed(PointerX(x), PointerY(y));
                GameController.OnPointerReleased(PointerX(x), PointerY(y));
                break;
            case 2:
                Debug.Log("[edit] picked " + room.selectedItem + " saved " + room.savedItem.X + "," + room.savedItem.Y);
                GameController.OnPointerPressed(PointerX(x), PointerY(y));
                break;
            case 3:
                // Held one cell lower: the item follows.
                GameController.PointerX = PointerX(x);
                GameController.PointerY = PointerY(below);
                break;
            case 4:
                GameController.OnPointerReleased(PointerX(x), PointerY(below));
                break;
            case 5:
            {
                MapMarker item = (MapMarker)room.placedItems.Get(0);
                Debug.Log("[edit] carried to " + item.x + "," + item.y);
                // A tap where it is now: dropped.
                GameController.OnPointerPressed(PointerX(x), PointerY(below));
                GameController.OnPointerReleased(PointerX(x), PointerY(below));
                break;
            }
            }
            step++;
        }

        void Leave(GameScreenAlt room)
        {
            MapMarker item = (MapMarker)room.placedItems.Get(0);
            Debug.Log("[edit] dropped at " + item.targetX + "," + item.targetY + " selected " + room.selectedItem + " code " +
                      World.tileCodes[item.targetY / 24 * World.mapWidth + item.targetX / 24]);
            room.OnCommand(4);
            int door = System.Array.IndexOf(World.tileCodes, (sbyte)GameScreenAlt.DoorCode);
            bool left = door >= 0 && GameController.World.HandleTileTrigger(World.CellX(door) + 12, World.CellY(door) + 12);
            Debug.Log("[edit] ended moving " + GameScreenAlt.Moving + " editing " + GameScreenAlt.Editing + " left " + left);
            step = 7;
        }
    }
}
