using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // Touch on the map and the tapped walk: a drag pans the camera, a flick leaves it gliding, a
    // short tap sets the tap marker and sends the player along a path found breadth-first over
    // the tile grid. The player's walk mode is GameCharacter.pairMode (-5 while it walks a tapped
    // path). Main thread only.
    public partial class World
    {
        // A press that moves farther than this (times the display scale) is a drag.
        public const int TapSlop = 20;
        // A release this many touch steps after the last sample leaves no glide.
        public const int FlingSampleLimit = 20;
        // What a tap outside the grid reads: a wall.
        public const int OutsideCode = 88;

        public long touchFrame;
        public bool touchActive;
        public int lastPointerX, lastPointerY;
        public float dragCameraX, dragCameraY;
        public float sampleX, sampleY;
        public long sampleFrame = -1;

        // The player's place within its cell when the walk started; every step keeps it.
        public int walkOffsetX, walkOffsetY;

        // The search buffers, made once per map: cell closed (row * mapWidth + column), the queue
        // of packed cells (row * 256 + column), what each queue entry was reached from, the
        // found path (target first, start last) and, by cell, the first queue entry holding it
        // plus one (0: none yet).
        public static bool[] pathBlocked;
        public static int[] pathQueue;
        public static int[] pathParent;
        public static short[] pathCells;
        static int[] pathFirstEntry;
        // The entries of pathCells the last search wrote (the rest are 0).
        static int pathCellsWritten;
        // By code + 128: a path may not cross the cell (neither floor nor a passable code).
        static bool[] closedByCode;


        // The per-frame input entry of the screens that show the map.
        public void HandleMapInput()
        {
            if (ChatInputPanel.IsOpen || (TextListScreen.Instance != null && GameController.IsCurrent(TextListScreen.Instance)))
                return;
            if (Input.touchCount > 1 || GameController.PinchActive)
                return;
            HandleMapTouch();
        }

        public void HandleMapTouch()
        {
            GameCharacter player = GameSettings.Player;
            PopupMenu popup = GameController.PopupMenu;
            if (player == null || player.busy || GameController.PinchActive || GameController.ActiveDialog != null ||
                GameController.OverlayPanel != null || (popup != null && (popup.IsOpen || popup.IsSliding)))
                return;
            touchFrame++;
            MapCamera camera = MapCamera.GetInstance();
            if (GameController.PointerPressed && GameController.HitTestIfPressed(0, 0, GameController.ScreenWidth, GameController.FullHeight))
            {
                lastPointerX = GameController.PressX;
                lastPointerY = GameController.PressY;
                GameController.PointerPressed = false;
                dragCameraY = camera.y;
                dragCameraX = camera.x;
                touchActive = true;
                camera.flingY = 0;
                camera.flingX = 0;
            }
            if (!touchActive)
                return;
            float zoom = UiComponent.Zoom;
            int s = UiComponent.Unit;
            int pointerX = GameController.PointerX, pointerY = GameController.PointerY;
            int dy = (int)((lastPointerY - pointerY) / zoom);
            lastPointerY = pointerY;
            int dx = (int)((lastPointerX - pointerX) / zoom);
            lastPointerX = pointerX;
            int mapPixelHeight = mapHeight * tileSize * s;
            bool fitsVertically = (GameController.FullHeight / 3 * 2) / zoom >= mapPixelHeight;
            bool dragged = System.Math.Abs(GameController.PressX - pointerX) > TapSlop * s ||
                           System.Math.Abs(GameController.PressY - pointerY) > TapSlop * s;
            if (GameController.PointerHeld)
            {
                if (touchFrame % 2 == 0)
                {
                    sampleY = pointerY;
                    sampleX = pointerX;
                    sampleFrame = touchFrame;
                }
                camera.flingY = 0;
                camera.flingX = 0;
                if (GameController.ScreenWidth < mapWidth * tileSize * s)
                    Pan(camera, dx, dy, fitsVertically, mapPixelHeight, zoom);
                if (dragged)
                    camera.flingEndTime = ArrayUtil.TickCount() / 100;
            }
            else
                touchActive = false;
            if (!GameController.PointerReleased)
                return;
            touchActive = false;
            long frames = touchFrame - sampleFrame;
            float vy = sampleY - pointerY;
            float vx = sampleX - pointerX;
            if (dragged)
            {
                camera.flingEndTime = ArrayUtil.TickCount() / 100;
                if (System.Math.Abs((int)vy) > TapSlop * s && frames < FlingSampleLimit)
                {
                    camera.flingY = (float)(vy / frames * 5.0);
                    MapCamera.flinging = true;
                }
                if (fitsVertically)
                    camera.flingY = 0;
                if (System.Math.Abs((int)vx) > TapSlop * s && frames < FlingSampleLimit && camera.targetX > 0 && camera.targetX < camera.maxX)
                {
                    camera.flingX = (float)(vx / frames * 5.0);
                    MapCamera.flinging = true;
                }
            }
            else
                Tap(player, camera, pointerX, pointerY, zoom, s);
            sampleFrame = -1;
        }

        void Pan(MapCamera camera, int dx, int dy, bool fitsVertically, int mapPixelHeight, float zoom)
        {
            int tx = (int)(dragCameraX + dx);
            if (tx <= 0)
                tx = 0;
            if (tx > camera.maxX)
                tx = (int)camera.maxX;
            dragCameraX = camera.targetX = camera.x = tx;
            if (fitsVertically || (skyImage == null && mapId != 68 && mapId != 69 && mapId != 70))
                return;
            int ty = (int)(dragCameraY + dy);
            if (ty > camera.maxY)
                ty = (int)camera.maxY;
            if (ty < 0)
            {
                if (GameController.FullHeight / zoom < mapPixelHeight)
                    ty = 0;
                else if (ty < (int)camera.maxY - mapPixelHeight / 2)
                    ty = (int)camera.maxY - mapPixelHeight / 2;
            }
            dragCameraY = camera.targetY = camera.y = ty;
        }

        // The tile code under a tap point (scaled pixels); a point off the grid or on its first
        // cell reads as a wall. A column past the right edge is off the grid (it would otherwise
        // read a cell of the next row).
        public static int TapCodeAt(int x, int y)
        {
            int t = tileSize * UiComponent.Unit;
            if (tileCodes == null || x < 0 || y < 0 || x / t >= mapWidth)
                return OutsideCode;
            int i = (y / t) * mapWidth + x / t;
            return i > 0 && i < tileCodes.Length ? tileCodes[i] : OutsideCode;
        }

        void Tap(GameCharacter player, MapCamera camera, int pointerX, int pointerY, float zoom, int s)
        {
            tapMarker.X = (int)(pointerX / zoom + camera.x);
            int y = (int)(pointerY / zoom + camera.y - GameController.TopOffset);
            tapMarker.Y = y < 0 ? 0 : y;
            tapPoint.X = tapMarker.X;
            tapPoint.Y = tapMarker.Y;
            int code = TapCodeAt(tapMarker.X, tapMarker.Y);
            tapMarker.Value = 0;
            if (player.pairMode != 0 && player.pairMode != -5)
                return;
            player.pairMode = -5;
            player.walkModeArg = -1;
            player.targetX = player.x;
            player.targetY = player.y;
            walkOffsetX = player.x % tileSize;
            walkOffsetY = player.y % tileSize;
            tapMarkerTransform = player.x > tapMarker.X / s ? MapWalker.faceBack : MapWalker.faceLead;
            IUiPainter painter = GameController.Painter;
            if (painter != null && painter.HandleMapTap())
                return;
            if (code == 80 || mapId == 24 || IsPassableCode(code) || IsWalkTargetCode(code))
                PlanMoveToTarget();
        }

        // Starts the player's walk to the tap point (the marker takes the point): within the
        // player's own cell straight there, otherwise along a found path.
        public void PlanMoveToTarget()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            tapMarker.X = tapPoint.X;
            tapMarker.Y = tapPoint.Y;
            int t = tileSize * UiComponent.Unit;
            int cx = tapPoint.X / t, cy = tapPoint.Y / t;
            if (player.x / tileSize == cx && player.y / tileSize == cy)
            {
                player.StartMove(cx * tileSize + (tapPoint.X % t) / 2, cy * tileSize + (tapPoint.Y % t) / 2);
                return;
            }
            if (!FindPath(player.x / tileSize, player.y / tileSize, cx, cy))
            {
                pathIndex = 0;
                tapMarkerTransform = -1;
            }
        }

        // Made once per map size: a record of the same size as the last one keeps the buffers
        // (the found path emptied; the others are written before a search reads them), which
        // saves a map load the page faults of five fresh arrays.
        public static void InitPathBuffers()
        {
            int w = mapWidth, h = mapHeight, cells = w * h;
            if (cells > 0 && pathQueue != null && pathQueue.Length == cells && pathBlocked.Length == cells && pathParent.Length == cells
                && pathCells.Length == cells && pathFirstEntry.Length == cells)
            {
                System.Array.Clear(pathCells, 0, cells);
                pathCellsWritten = 0;
                return;
            }
            pathBlocked = new bool[cells];
            pathQueue = new int[cells];
            pathParent = new int[cells];
            pathCells = new short[cells];
            pathFirstEntry = new int[cells];
            pathCellsWritten = 0;
        }

        // Breadth-first from the start cell to the target cell, up, left, right, down; fills
        // pathCells (target first) and pathIndex (the start's index). A full queue ends the search
        // at the last cell queued. Allocates nothing.
        //
        // Every cell but the start is queued at most once (it is closed when queued); the start
        // stays open and may be queued again from a neighbour. A path step leads to the first queue
        // entry of the cell it came from. Of the path only the entries the last search wrote are
        // cleared.
        public bool FindPath(int x0, int y0, int x1, int y1)
        {
            int w = mapWidth, h = mapHeight, cells = w * h;
            pathIndex = 0;
            // Buffers made for another map size (a grid set without a map load) plan nothing.
            if (pathQueue == null || pathQueue.Length < cells || tileCodes == null || tileCodes.Length < cells)
                return false;
            if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)
                return false;
            if (closedByCode == null)
            {
                // Made by the first search of the run, the codes' groups never change.
                closedByCode = new bool[256];
                for (int code = -128; code < 128; code++)
                    closedByCode[code + 128] = !(code == 80 || IsPassableCode(code));
            }
            bool[] blocked = pathBlocked, closedCode = closedByCode;
            sbyte[] codes = tileCodes;
            for (int i = 0; i < cells; i++)
                blocked[i] = closedCode[codes[i] + 128];
            bool targetInGrid = x1 >= 0 && y1 >= 0 && x1 < w && y1 < h;
            if (targetInGrid && IsWalkTargetCode(GetTileAt(x1 * tileSize, y1 * tileSize)))
                blocked[y1 * w + x1] = false;
            int target = targetInGrid ? y1 * w + x1 : -1;
            // Up to 256 x 128 cells a packed cell names one cell and a queue entry fits the
            // parents' shorts; a larger grid (which no map record makes) searches by cell.
            // The last path emptied; while searching, all of it counts as written (a search that
            // raises leaves an unknown part of it written).
            System.Array.Clear(pathCells, 0, System.Math.Min(pathCellsWritten, pathCells.Length));
            pathCellsWritten = pathCells.Length;
            int n = w <= 256 && h <= 128 ? SearchByEntry(w, h, x0, y0, target) : SearchByCell(w, h, x0, y0, target);
            pathCellsWritten = n;
            if (n == 0)
                return false;
            if (GameSettings.Player != null)
                GameSettings.Player.ResetFlags();
            pathIndex = n - 1;
            return true;
        }

        // The search on a grid of packed cells (see FindPath): each queue entry's parent is the
        // queue entry it was reached from, the start's first one for the start. Answers the path's
        // length in pathCells, 0 when none was found.
        int SearchByEntry(int w, int h, int x0, int y0, int target)
        {
            int cells = w * h, start = y0 * w + x0;
            bool[] blocked = pathBlocked;
            int[] queue = pathQueue, parents = pathParent;
            short[] path = pathCells;
            // Packed cells of this grid are at most 127 x 256 + 255: they fit the path's shorts.
            queue[0] = y0 * 256 + x0;
            int tail = 1, head = 0;
            // A grid of one cell is full with the start queued.
            bool found = tail >= cells;
            // A found target or a full queue breaks out of the loop.
            while (!found && head < tail)
            {
                int entry = head++;
                int from = queue[entry];
                int cx = from & 255, cy = from >> 8;
                int fromCell = cy * w + cx;
                int parent = fromCell == start ? 0 : entry;
                // Up, left, right, down.
                if (cy > 0)
                {
                    int cell = fromCell - w;
                    if (!blocked[cell])
                    {
                        parents[tail] = parent;
                        queue[tail++] = from - 256;
                        blocked[cell] = true;
                        if (cell == target || tail >= cells)
                        {
                            found = true;
                            break;
                        }
                    }
                }
                if (cx > 0)
                {
                    int cell = fromCell - 1;
                    if (!blocked[cell])
                    {
                        parents[tail] = parent;
                        queue[tail++] = from - 1;
                        blocked[cell] = true;
                        if (cell == target || tail >= cells)
                        {
                            found = true;
                            break;
                        }
                    }
                }
                if (cx + 1 < w)
                {
                    int cell = fromCell + 1;
                    if (!blocked[cell])
                    {
                        parents[tail] = parent;
                        queue[tail++] = from + 1;
                        blocked[cell] = true;
                        if (cell == target || tail >= cells)
                        {
                            found = true;
                            break;
                        }
                    }
                }
                if (cy + 1 < h)
                {
                    int cell = fromCell + w;
                    if (!blocked[cell])
                    {
                        parents[tail] = parent;
                        queue[tail++] = from + 256;
                        blocked[cell] = true;
                        if (cell == target || tail >= cells)
                        {
                            found = true;
                            break;
                        }
                    }
                }
            }
            if (!found)
                return 0;
            int k = tail - 1, n = 0;
            path[n++] = (short)queue[k];
            while (k > 0)
            {
                k = parents[k];
                path[n++] = (short)queue[k];
            }
            return n;
        }

        // The search on any grid: the parents are packed cells, and a cell's first queue entry is
        // kept by cell; the packed cells are cut to shorts as the path holds them. Answers the
        // path's length in pathCells, 0 when none was found.
        int SearchByCell(int w, int h, int x0, int y0, int target)
        {
            int cells = w * h;
            bool[] blocked = pathBlocked;
            int[] queue = pathQueue, parents = pathParent;
            short[] path = pathCells;
            int[] firstEntry = pathFirstEntry;
            System.Array.Clear(firstEntry, 0, cells);
            queue[0] = (short)(y0 * 256 + x0);
            firstEntry[y0 * w + x0] = 1;
            int tail = 1, head = 0;
            bool found = false;
            while (!found && head < tail)
            {
                short from = (short)queue[head];
                int cx = from & 255, cy = from >> 8;
                for (int d = 0; d < 4 && !found; d++)
                {
                    int nx = cx + (d == 1 ? -1 : d == 2 ? 1 : 0), ny = cy + (d == 0 ? -1 : d == 3 ? 1 : 0);
                    int cell = ny * w + nx;
                    if ((uint)nx < (uint)w && (uint)ny < (uint)h && !blocked[cell])
                    {
                        parents[tail] = from;
                        queue[tail] = (short)(ny * 256 + nx);
                        if (firstEntry[cell] == 0)
                            firstEntry[cell] = tail + 1;
                        tail++;
                        blocked[cell] = true;
                        if (cell == target)
                            found = true;
                    }
                    if (tail >= cells)
                        found = true;
                }
                head++;
            }
            if (!found)
                return 0;
            int k = tail - 1, n = 0;
            path[n++] = (short)queue[k];
            while (k > 0)
            {
                // The first queue entry holding the parent cell.
                int parent = parents[k];
                k = firstEntry[(parent >> 8) * w + (parent & 255)] - 1;
                path[n++] = (short)queue[k];
            }
            return n;
        }

        // One step of the player along the tapped path, taken when it has reached its step target.
        public void FollowPath()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null || player.x != player.targetX || player.y != player.targetY)
                return;
            pathIndex--;
            if (pathIndex < 0)
            {
                player.pairMode = 0;
                tapMarkerTransform = -1;
                player.finalStep = false;
                pathIndex = 0;
                return;
            }
            int c = pathCells[pathIndex];
            int nx = (c & 255) * tileSize + walkOffsetX;
            int ny = (c >> 8) * tileSize + walkOffsetY;
            if (pathIndex == 1)
            {
                int s = UiComponent.Unit;
                player.finalStep = true;
                nx = tapMarker.X / s;
                ny = tapMarker.Y / s;
                pathIndex = 0;
            }
            int dx = nx - player.x, dy = ny - player.y;
            if (player.CheckTileTrigger(dx, dy) != 0 || player.Move(dx, dy))
            {
                pathIndex = 0;
                player.finalStep = false;
                return;
            }
            if (!IsStopCode(GetTileAt(nx, ny)))
            {
                player.state = 1;
                player.StartMove(nx, ny);
            }
        }

        // Ends a tapped walk wherever it is.
        public static void StopAutoWalk()
        {
            pathIndex = 0;
            tapMarkerTransform = -1;
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            player.finalStep = false;
            player.pairMode = 0;
        }
    }
}
