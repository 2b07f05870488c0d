using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The popup menu's strip placed over the map: the player at a map y, the camera at a y, the
    // map zoom, on the farm screen or another screen, at display scale 1.
    public static class PopupStripProbe
    {
        // The strip's y after ShowAt of two 40 x 40 items with the player at map y playerY, the
        // camera at cameraY and the zoom zoomTenths / 10, the farm screen current when farm is 1.
        public static int Place(int farm, int zoomTenths, int playerY, int cameraY)
        {
            UiComponent.Unit = 1;
            UiComponent.LayoutValueA = 8;
            UiComponent.FontHeight3 = 12;
            GameController.ScreenWidth = 320;
            GameController.ScreenHeight = 240;
            GameController.FullHeight = 240;
            GameController.BottomBarHeight = 20;
            ScreenBase before = GameController.CurrentScreen;
            float zoom = UiComponent.Zoom;
            GameCharacter player = GameSettings.Player;
            MapCamera camera = MapCamera.instance;
            try
            {
                GameController.CurrentScreen = farm != 0 ? (ScreenBase)FarmScreen.GetInstance() : null;
                UiComponent.Zoom = zoomTenths / 10f;
                GameSettings.Player = new GameCharacter();
                GameSettings.Player.SetPosition(100, playerY);
                MapCamera.instance = new MapCamera();
                MapCamera.instance.y = cameraY;
                PopupMenu menu = new PopupMenu();
                ObjectList items = new ObjectList();
                items.Add(SoftCommand.CreateWithId("a", 1));
                items.Add(SoftCommand.CreateWithId("b", 2));
                menu.ShowAt(items, 160, 0, 40, 40);
                return menu.y;
            }
            finally
            {
                GameController.CurrentScreen = before;
                UiComponent.Zoom = zoom;
                GameSettings.Player = player;
                MapCamera.instance = camera;
            }
        }
    }
}
