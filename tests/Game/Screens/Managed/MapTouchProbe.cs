using System;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Touch on the map and the tapped walk on the statics of World, the shared MapCamera and
    // the controller's pointer state: a floor map (code 80) on a screen of 320 x 240, the player
    // at (100, 100) map pixels, no painter (so no painter takes a tap). Each case answers one
    // line of text.
    public static class MapTouchProbe
    {
        static IUiPainter savedPainter;

        static GameCharacter Setup(int width, int height, int scale)
        {
            savedPainter = GameController.Painter;
            GameController.Painter = null;
            UiComponent.Unit = scale;
            UiComponent.Zoom = 1f;
            GameController.ScreenWidth = 320;
            GameController.ScreenHeight = 240;
            GameController.FullHeight = 240;
            GameController.TopOffset = 0;
            GameController.CurrentScreen = null;
            GameController.PopupMenu = null;
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            GameController.PinchActive = false;
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
            GameController.PointerHeld = false;
            World.mapWidth = (short)width;
            World.mapHeight = (short)height;
            World.tileCodes = new sbyte[width * height];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = 80;
            World.mapId = 0;
            World.skyImage = null;
            World.pathIndex = 0;
            World.tapMarkerTransform = -1;
            World.tapMarker.X = World.tapMarker.Y = -1;
            World.tapMarker.Value = 7;
            World.InitPathBuffers();
            GameController.World = new World();
            MapCamera.instance = new MapCamera();
            MapCamera.flinging = false;
            MapCamera camera = MapCamera.GetInstance();
            camera.maxX = Math.Max(0, width * 24 * scale - 320);
            camera.maxY = Math.Max(0, height * 24 * scale - 240);
            camera.x = camera.targetX = Math.Min(100, camera.maxX);
            GameCharacter player = new GameCharacter();
            player.SetPosition(100, 100);
            GameSettings.Player = player;
            return player;
        }

        static void Restore()
        {
            GameController.Painter = savedPainter;
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
        }

        // One frame of the map's input step and the end of the controller's update.
        static void Step()
        {
            GameController.World.HandleMapTouch();
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // Press at (px, py), move by (dx, dy) over moveSteps held steps, wait idleSteps more held
        // steps, release at the moved point.
        static void Gesture(int px, int py, int dx, int dy, int moveSteps, int idleSteps)
        {
            GameController.OnPointerPressed(px, py);
            Step();
            for (int i = 1; i <= moveSteps; i++)
            {
                GameController.PointerX = px + dx * i / moveSteps;
                GameController.PointerY = py + dy * i / moveSteps;
                Step();
            }
            for (int i = 0; i < idleSteps; i++)
                Step();
            GameController.OnPointerReleased(px + dx, py + dy);
            Step();
        }

        static string Cell(short packed) { return (packed & 255) + "," + (packed >> 8); }

        // "tap" when the release set the tap marker (its counter back to 0), else "drag"; the
        // gesture moves by distance (screen pixels) along x or y at display scale s.
        public static string TapOrDrag(int scale, int distance, int vertical)
        {
            Setup(40, 20, scale);
            Gesture(160, 120, vertical != 0 ? 0 : distance, vertical != 0 ? distance : 0, 4, 0);
            string result = World.tapMarker.Value == 0 && World.tapMarker.X != -1 ? "tap" : "drag";
            Restore();
            return result;
        }

        // The camera's x, flingX and the flinging flag after a horizontal drag of -distance over
        // four steps, then idleSteps held steps, then the release.
        public static string Fling(int width, int distance, int idleSteps)
        {
            Setup(width, 20, 1);
            MapCamera camera = MapCamera.GetInstance();
            float before = camera.x;
            Gesture(200, 120, -distance, 0, 4, idleSteps);
            string result = "moved " + (camera.x - before) + " fling " + (camera.flingX > 0 ? "yes" : camera.flingX < 0 ? "back" : "no") + " flinging " + MapCamera.flinging;
            Restore();
            return result;
        }

        // After a tap on the cell (column, row) of the given code on map mapId: the path index,
        // the marker transform, the marker's point, the player's walk mode and its argument
        // (5 before the tap). walkMode is the player's walk mode before the tap.
        public static string TapCell(int column, int row, int code, int mapId, int walkMode)
        {
            GameCharacter player = Setup(40, 20, 1);
            World.mapId = mapId;
            World.tileCodes[row * 40 + column] = (sbyte)code;
            player.pairMode = walkMode;
            player.walkModeArg = 5;
            MapCamera camera = MapCamera.GetInstance();
            camera.x = camera.targetX = 0;
            int sx = column * 24 + 12 - (int)camera.x, sy = row * 24 + 12 - (int)camera.y;
            Gesture(sx, sy, 0, 0, 1, 0);
            string result = "index " + World.pathIndex + " marker " + World.tapMarkerTransform + " at " + World.tapMarker.X + "," + World.tapMarker.Y + " mode " + player.pairMode + " arg " + player.walkModeArg;
            Restore();
            return result;
        }

        // The codes taps at the points "x y x y ..." (scaled pixels) read on a 40 x 20 map whose
        // cells all hold 80, cell 0 included.
        public static string TapCodes(string pointList)
        {
            Setup(40, 20, 1);
            string[] parts = pointList.Split(' ');
            int[] points = new int[parts.Length];
            for (int i = 0; i < parts.Length; i++)
                points[i] = int.Parse(parts[i]);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i + 1 < points.Length; i += 2)
                text.Append(i > 0 ? " " : "").Append(World.TapCodeAt(points[i], points[i + 1]));
            Restore();
            return text.ToString();
        }

        // A horizontal drag from x 200 to 150 (the sample at 150 two steps in), on to 100, then the
        // release with the last sample stepsSinceSample touch steps before it: the camera's
        // glide.
        public static string FlingAfter(int stepsSinceSample)
        {
            Setup(40, 20, 1);
            World world = GameController.World;
            MapCamera camera = MapCamera.GetInstance();
            GameController.OnPointerPressed(200, 120);
            Step();
            GameController.PointerX = 150;
            Step();
            GameController.PointerX = 100;
            Step();
            world.sampleFrame = world.touchFrame + 1 - stepsSinceSample;
            GameController.OnPointerReleased(100, 120);
            Step();
            string result = "fling " + (int)camera.flingX + " flinging " + MapCamera.flinging;
            Restore();
            return result;
        }

        // A tap within the player's own cell: the player's step target and the path index.
        public static string OwnCellTap(int tapX, int tapY)
        {
            GameCharacter player = Setup(40, 20, 1);
            World.tapPoint.X = tapX;
            World.tapPoint.Y = tapY;
            World.pathIndex = 5;
            GameController.World.PlanMoveToTarget();
            string result = "target " + player.targetX + "," + player.targetY + " index " + World.pathIndex;
            Restore();
            return result;
        }

        // The path of a search from the player's cell (4, 4) to (column, row): found, the path
        // cells and the index. wall 1: a column of code 88 at x = 6 from row 0 to row 8; wall 2:
        // code 88 on the cell above the start.
        public static string Path(int column, int row, int targetCode, int wall)
        {
            Setup(40, 20, 1);
            if (wall != 0)
                for (int r = 0; r <= 8; r++)
                    World.tileCodes[r * 40 + 6] = 88;
            if (wall == 2)
                World.tileCodes[3 * 40 + 4] = 88;
            if (targetCode != 80)
                World.tileCodes[row * 40 + column] = (sbyte)targetCode;
            bool found = GameController.World.FindPath(4, 4, column, row);
            StringBuilder text = new StringBuilder(found ? "found" : "none");
            if (found)
            {
                text.Append(" [");
                for (int i = 0; i <= World.pathIndex; i++)
                    text.Append(i > 0 ? " " : "").Append(Cell(World.pathCells[i]));
                text.Append("] index ").Append(World.pathIndex);
            }
            Restore();
            return text.ToString();
        }

        // A tap three cells right of the player's cell, then the walk: each line is the player's
        // step target, finalStep, the path index and the walk mode after one FollowPath; the
        // player arrives at its step target between calls.
        public static string WalkThreeRight(int steps)
        {
            GameCharacter player = Setup(40, 20, 1);
            player.SetPosition(100, 100); // cell (4, 4), offset (4, 4)
            MapCamera camera = MapCamera.GetInstance();
            int tapX = 7 * 24 + 10, tapY = 4 * 24 + 8;
            Gesture(tapX - (int)camera.x, tapY - (int)camera.y, 0, 0, 1, 0);
            StringBuilder text = new StringBuilder();
            text.Append("tap index ").Append(World.pathIndex).Append(" cells");
            for (int i = 0; i <= World.pathIndex; i++)
                text.Append(' ').Append(Cell(World.pathCells[i]));
            for (int i = 0; i < steps; i++)
            {
                GameController.World.FollowPath();
                text.Append(" | ").Append(player.targetX).Append(',').Append(player.targetY)
                    .Append(player.finalStep ? " final" : "").Append(" index ").Append(World.pathIndex)
                    .Append(" mode ").Append(player.pairMode).Append(" marker ").Append(World.tapMarkerTransform);
                player.x = player.targetX;
                player.y = player.targetY;
            }
            Restore();
            return text.ToString();
        }

        // A tap on a floor cell through HandleMapInput with one thing in the way: 0 nothing, 1 the
        // chat input open, 2 a pinch, 3 the player busy, 4 a dialog, 5 an input panel. The touch
        // steps counted and whether a walk was planned.
        public static string Guarded(int blocker)
        {
            GameCharacter player = Setup(40, 20, 1);
            MapCamera.GetInstance().x = 0;
            ChatInputPanel.IsOpen = blocker == 1;
            GameController.PinchActive = blocker == 2;
            player.busy = blocker == 3;
            GameController.ActiveDialog = blocker == 4 ? new UiComponent() : null;
            GameController.OverlayPanel = blocker == 5 ? new UiComponent() : null;
            World world = GameController.World;
            GameController.OnPointerPressed(10 * 24 + 12, 4 * 24 + 12);
            world.HandleMapInput();
            GameController.OnPointerReleased(10 * 24 + 12, 4 * 24 + 12);
            world.HandleMapInput();
            string result = "steps " + world.touchFrame + " walk " + (World.pathIndex > 0 ? "yes" : "no");
            ChatInputPanel.IsOpen = false;
            GameController.PinchActive = false;
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            Restore();
            return result;
        }

        // Managed bytes FindPath allocates corner to corner on an open 256 x 127 map, after one
        // warm-up search.
        public static string PathAllocations()
        {
            Setup(256, 127, 1);
            World world = GameController.World;
            bool found = world.FindPath(0, 0, 255, 126);
            long before = GC.GetAllocatedBytesForCurrentThread();
            found &= world.FindPath(0, 0, 255, 126);
            long used = GC.GetAllocatedBytesForCurrentThread() - before;
            string result = "found " + found + " index " + World.pathIndex + " bytes " + used;
            Restore();
            return result;
        }

        // FindPath against the search written out plainly (every buffer cleared per search, the
        // four directions from a table) on random maps: sizes from one cell to 256 x 127, walls,
        // doors and passable codes at random densities, the start on any cell (a wall too), the
        // target in or off the grid, several searches per map and a map load of the same size
        // between them. Answers "agree <searches>" or the first search that differs.
        public static string PathAgreesWithPlainSearch(int maps)
        {
            Setup(40, 20, 1);
            World world = GameController.World;
            Random random = new Random(167);
            sbyte[] kinds = { 80, 80, 80, 80, 88, 88, 27, 67, 5, -20, 92, 51 };
            int searches = 0;
            for (int m = 0; m < maps; m++)
            {
                int w = m % 7 == 0 ? 1 + random.Next(3) : m % 11 == 0 ? 257 + random.Next(40) : 1 + random.Next(256);
                int h = m % 5 == 0 ? 1 + random.Next(3) : m % 11 == 0 ? 1 + random.Next(100) : m % 13 == 0 ? 129 + random.Next(20) : 1 + random.Next(127);
                World.mapWidth = (short)w;
                World.mapHeight = (short)h;
                World.tileCodes = new sbyte[w * h];
                int density = random.Next(kinds.Length);
                for (int i = 0; i < World.tileCodes.Length; i++)
                    World.tileCodes[i] = random.Next(kinds.Length) < density ? kinds[random.Next(kinds.Length)] : (sbyte)80;
                World.InitPathBuffers();
                for (int k = 0; k < 6; k++)
                {
                    if (k == 3)
                        World.InitPathBuffers();
                    int x0 = random.Next(w), y0 = random.Next(h);
                    int x1 = random.Next(w + 2) - 1, y1 = random.Next(h + 2) - 1;
                    // Past 256 columns or 128 rows the packed cells overlap: both searches may fail
                    // the same way there.
                    bool expected = false, found = false;
                    short[] expectedCells = new short[0];
                    int expectedIndex = 0;
                    string expectedFailure = "", failure = "";
                    try
                    {
                        expected = PlainFindPath(world, x0, y0, x1, y1, out expectedCells, out expectedIndex);
                    }
                    catch (Exception e)
                    {
                        expectedFailure = e.GetType().Name;
                    }
                    try
                    {
                        found = world.FindPath(x0, y0, x1, y1);
                    }
                    catch (Exception e)
                    {
                        failure = e.GetType().Name;
                    }
                    searches++;
                    if (failure != "" || expectedFailure != "")
                    {
                        if (failure == expectedFailure)
                            continue;
                        Restore();
                        return "map " + m + " (" + w + " x " + h + ") search " + k + ": raised '" + failure + "' not '" + expectedFailure + "'";
                    }
                    string differs = found != expected ? "found " + found + " not " + expected
                        : World.pathIndex != expectedIndex ? "index " + World.pathIndex + " not " + expectedIndex : null;
                    for (int i = 0; differs == null && i < expectedCells.Length; i++)
                        if (World.pathCells[i] != expectedCells[i])
                            differs = "path entry " + i + " " + World.pathCells[i] + " not " + expectedCells[i];
                    if (differs != null)
                    {
                        Restore();
                        return "map " + m + " (" + w + " x " + h + ") search " + k + " from " + x0 + "," + y0 + " to " + x1 + "," + y1 + ": " + differs;
                    }
                }
            }
            Restore();
            return "agree " + searches;
        }

        static readonly int[] PlainStepX = { 0, -1, 1, 0 };
        static readonly int[] PlainStepY = { -1, 0, 0, 1 };

        // The breadth-first search with fresh buffers: the path and its index as FindPath leaves them.
        static bool PlainFindPath(World world, int x0, int y0, int x1, int y1, out short[] cellsOut, out int index)
        {
            int w = World.mapWidth, h = World.mapHeight, cells = w * h;
            short[] path = new short[cells];
            cellsOut = path;
            index = 0;
            if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)
                return false;
            bool[] blocked = new bool[cells];
            short[] queue = new short[cells], parents = new short[cells];
            int[] firstEntry = new int[cells];
            for (int i = 0; i < cells; i++)
                blocked[i] = !(World.tileCodes[i] == 80 || world.IsPassableCode(World.tileCodes[i]));
            if (x1 >= 0 && y1 >= 0 && x1 < w && y1 < h && world.IsWalkTargetCode(World.GetTileAt(x1 * World.tileSize, y1 * World.tileSize)))
                blocked[y1 * w + x1] = false;
            queue[0] = (short)(y0 * 256 + x0);
            firstEntry[y0 * w + x0] = 1;
            int tail = 1, head = 0;
            bool found = false;
            while (!found && head < tail)
            {
                short from = queue[head];
                int cx = from & 255, cy = from >> 8;
                for (int d = 0; d < 4 && !found; d++)
                {
                    int nx = cx + PlainStepX[d], ny = cy + PlainStepY[d];
                    int cell = ny * w + nx;
                    if (nx >= 0 && nx < w && ny >= 0 && ny < h && !blocked[cell])
                    {
                        parents[tail] = from;
                        queue[tail] = (short)(ny * 256 + nx);
                        if (firstEntry[cell] == 0)
                            firstEntry[cell] = tail + 1;
                        tail++;
                        blocked[cell] = true;
                        if (nx == x1 && ny == y1)
                            found = true;
                    }
                    if (tail >= cells)
                        found = true;
                }
                head++;
            }
            if (!found)
                return false;
            int k = tail - 1, n = 0;
            path[n++] = queue[k];
            while (k > 0)
            {
                int parent = parents[k];
                k = firstEntry[(parent >> 8) * w + (parent & 255)] - 1;
                path[n++] = queue[k];
            }
            index = n - 1;
            return true;
        }
    }
}
