using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour entering map 26 of the project's map pack by day (the clock hook at
    // noon), on a landscape screen of the frame's size: at its 5th update it lays the screen out
    // again at Screen.width x Screen.height, loads the map with its prerender and makes
    // PlayerLiveMapScreen current. It captures "live-0.png" a few paints later, while the tile
    // layer is still drawn cell by cell, and "live-1.png" a few paints after the prerender has
    // completed, then quits. Each shot is one line "[live] shot <name> row <prerender row>
    // camera <x> <y> translate <x> <y> scale <s> screen <w> <h> set <image set>"; after loading,
    // "[live] cell <column> <row> graphic <g>" for each cell of the CellsToLog rows.
    public class PlayerLiveMapBehaviour : ScriptHost
    {
        public static readonly int[] RowsToLog = { 1, 3, 5 };

        PlayerLiveMapScreen screen;
        int completeAt = -1;
        int shots;
        int quitAt = -1;

        void LateUpdate()
        {
            if (updateCount == 5)
            {
                LoginFormExit.Leave();
                GameController.ApplyScreenSize(Screen.width, Screen.height);
                World.clockHour = 12;
                if (GameSettings.Player == null)
                    GameSettings.Player = new GameCharacter();
                // Coming from another map: the arrival vehicle brings the player only onto the
                // run's first map.
                World.mapId = 0;
                GameController.World.LoadMap(26, true);
                for (int r = 0; r < RowsToLog.Length; r++)
                    for (int c = 0; c < World.mapWidth; c++)
                        Debug.Log("[live] cell " + c + " " + RowsToLog[r] + " graphic " + World.cellGraphics[RowsToLog[r] * World.mapWidth + c]);
                screen = new PlayerLiveMapScreen();
                GameController.CurrentScreen = screen;
            }
            if (screen == null || quitAt >= 0)
            {
                if (quitAt >= 0 && updateCount == quitAt)
                    Application.Quit();
                return;
            }
            if (shots == 0 && screen.paints >= 3)
            {
                if (World.prerenderRow == -1)
                {
                    Debug.Log("[live] the prerender completed before the first shot");
                    quitAt = updateCount + 2;
                    return;
                }
                Shoot("live-0.png");
            }
            if (shots == 1 && completeAt < 0 && World.PrerenderComplete())
                completeAt = screen.paints;
            if (shots == 1 && completeAt >= 0 && screen.paints >= completeAt + 3)
            {
                Shoot("live-1.png");
                quitAt = updateCount + 2;
            }
        }

        void Shoot(string name)
        {
            shots++;
            Application.CaptureScreenshot(name);
            MapCamera camera = MapCamera.GetInstance();
            Debug.Log("[live] shot " + name + " row " + World.prerenderRow + " camera " + (int)camera.x + " " + (int)camera.y + " translate " +
                      screen.translateX + " " + screen.translateY + " scale " + UiComponent.Unit + " screen " + GameController.ScreenWidth + " " +
                      GameController.FullHeight + " set " + World.mapImageSets[World.mapId] + " night " + World.nightMode);
        }
    }

    // The map as the screens that show it draw it: the map's frame step in the update, the zoom
    // around the top-left corner, PaintMap and PaintObjects in the paint.
    public class PlayerLiveMapScreen : ScreenBase
    {
        public int paints;
        // The surface's translation before the camera's (the map view's origin on the screen).
        public int translateX;
        public int translateY;

        public override void Update()
        {
            GameController.World.Update();
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.ActiveDialog = null;
            float zoom = UiComponent.Zoom;
            GUIUtility.ScaleAroundPivot(new Vector2(zoom, zoom), Vector2.zero);
            GameController.BeginScreenDraw(surface);
            translateX = surface.GetTranslateX();
            translateY = surface.GetTranslateY();
            GameController.World.PaintMap(surface);
            GameController.World.PaintObjects(surface);
            GUIUtility.ScaleAroundPivot(new Vector2(1 / zoom, 1 / zoom), Vector2.zero);
            GameController.BeginFullScreenDraw(surface);
            paints++;
        }
    }
}
