using System;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // Drawing the map: the sky and foreground strips with parallax, stars and clouds, the tile
    // layer (cell by cell from the tile sheet, or three prerendered images once they are
    // complete) and the tap marker; then the map objects in depth order with the selection marker.
    // The prerender copies the tile layer into three textures, one map row every 20 frames.
    // Coordinates are map pixels x display scale; PaintMap translates the surface by minus the
    // camera, and the caller applies the zoom. Main thread, inside the paint pass.
    public partial class World
    {
        // Sky fill by night mode.
        public static readonly int[] skyColours = { 0x5DBEF7, 0x000015 };
        // Red, green, blue, alpha of the sky of custom maps.
        public static float[] customSkyColour = { 0.36f, 0.75f, 0.97f, 1f };
        public static readonly int[] starColours = { 0xFFFFFF, 0xFFFFAA, 0xAADDFF, 0xFFCCCC };
        // The bobbing marker over the selected object (and the farm's cursor): the map screen's
        // marker picture, which the painters' class initialisation installs; none is drawn
        // without it.
        public static GameImage selectionMarkerImage
        {
            get { return GameScreen.MarkImage; }
            set { GameScreen.MarkImage = value; }
        }

        // Left, middle and right part of the prerendered tile layer; null when none.
        public static GameImage[] prerenderImages;
        // Next row to prerender; -1 when finished or not started.
        public static int prerenderRow = -1;
        public static bool prerenderActive;
        // Graphic number -> its pixel block (read from the sheet once per map), only while a
        // prerender runs. An array by graphic rather than a table: a table's boxed keys would
        // allocate on every cell.
        public static Color[][] prerenderCache;
        // Columns of the three parts.
        public static int prerenderA, prerenderB, prerenderC;
        public const string PrerenderFailedText = "The map prerender could not start";

        // ---- The zoomed map view -------------------------------------------------------------

        // The map zoom about the origin, applied to the GUI matrix.
        public static void ApplyMapZoom()
        {
            GUIUtility.ScaleAroundPivot(new Vector2(UiComponent.Zoom, UiComponent.Zoom), Vector2.zero);
        }

        // Opens the zoomed map view that the map screens (the game screen, the farm) paint their
        // content in: the map zoom applied, the screen's draw begun under it and the map painted
        // when there is a world. Returns the GUI matrix from before the zoom, which
        // CloseZoomedMap puts back.
        public static Matrix4x4 OpenZoomedMap(DrawSurface surface)
        {
            Matrix4x4 before = GUI.matrix;
            ApplyMapZoom();
            GameController.BeginScreenDraw(surface);
            World world = GameController.World;
            if (world != null)
                world.PaintMap(surface);
            return before;
        }

        // Ends the zoomed map view: the screen's draw begun again, then the matrix from before.
        public static void CloseZoomedMap(DrawSurface surface, Matrix4x4 before)
        {
            GameController.BeginScreenDraw(surface);
            GUI.matrix = before;
        }

        // Merge indices of PaintObjects.
        int mergeObject, mergeDecoration, mergeEffect;

        public void PaintMap(DrawSurface g)
        {
            GameController.BeginScreenDraw(g);
            if (GameController.Painter != null)
                GameController.Painter.ClearRect(g, 0, GameController.ScreenHeight, GameController.ScreenWidth, ScreenBase.softBarSize);
            GameController.BeginScreenDraw(g);
            MapCamera camera = MapCamera.GetInstance();
            g.Translate(-(int)camera.x, -(int)camera.y);
            PaintLayers(g);
        }

        public static bool PrerenderComplete()
        {
            return prerenderRow == -1 && prerenderImages != null && prerenderImages[0] != null && prerenderImages[1] != null && prerenderImages[2] != null;
        }

        public void PaintLayers(DrawSurface g)
        {
            PaintBackground(g);
            if (PrerenderComplete())
            {
                int cx = (int)MapCamera.GetInstance().x;
                int screenWidth = GameController.ScreenWidth;
                int w1 = prerenderImages[0].width, w2 = prerenderImages[1].width, w3 = prerenderImages[2].width;
                if (cx < w1)
                    g.DrawImage(prerenderImages[0], 0, 0, 0);
                if (cx + screenWidth >= w1 && cx < w1 + w2)
                    g.DrawImage(prerenderImages[1], w1, 0, 0);
                if (w1 + w2 < cx + screenWidth && cx < w1 + w2 + w3)
                    g.DrawImage(prerenderImages[2], w1 + w2, 0, 0);
            }
            else
                PaintTileLayer(g);
            if (tapMarkerSheet != null && tapMarkerTransform != -1 && pathIndex > 0)
                tapMarkerSheet.DrawFrame(tapMarker.Value / 2, tapMarker.X, tapMarker.Y, tapMarkerTransform, 3, g);
        }

        // Every visible column of every row from the top, one sheet frame per cell.
        public void PaintTileLayer(DrawSurface g)
        {
            SpriteSheet sheet = tileSheet;
            if (sheet == null || cellGraphics == null || sheet.frameHeight <= 0)
                return;
            MapCamera camera = MapCamera.GetInstance();
            int ts = tileSize, s = UiComponent.Unit;
            int n = sheet.image.height / sheet.frameHeight;
            if (n <= 0)
                return;
            float endColumn = (camera.x + GameController.ScreenWidth) / ts + 1.0f;
            if (endColumn > mapWidth)
                endColumn = mapWidth;
            float endRow = (camera.y + GameController.FullHeight) / ts + 1.0f;
            if (endRow > mapHeight)
                endRow = mapHeight;
            int startColumn = (int)(camera.x / (ts * s));
            if (startColumn < 0)
                startColumn = 0;
            int columns = sheet.image.width / sheet.frameWidth;
            for (int row = 0; row < endRow; row++)
            {
                for (int column = startColumn; column < endColumn; column++)
                {
                    int index = row * mapWidth + column;
                    if (index >= cellGraphics.Length)
                        continue;
                    int v = cellGraphics[index];
                    if (v == -1 || v < 0 || v / n >= columns)
                        continue;
                    g.DrawRegion(sheet.image, (v / n) * sheet.frameWidth, (v % n) * sheet.frameHeight, sheet.frameWidth, sheet.frameHeight, 0, column * ts * s, row * ts * s, 0);
                }
            }
        }

        public void PaintBackground(DrawSurface g)
        {
            MapCamera camera = MapCamera.GetInstance();
            int cx = (int)camera.x, cy = (int)camera.y, s = UiComponent.Unit;
            int screenWidth = GameController.ScreenWidth;
            if (skyImage == null)
            {
                g.SetColor(1);
                g.FillRect(cx, cy, screenWidth, GameController.FullHeight);
                return;
            }
            if (customMapId != -1)
                g.SetColorF(customSkyColour[0], customSkyColour[1], customSkyColour[2]);
            else
                g.SetColor(skyColours[nightMode == 1 ? 1 : 0]);
            g.FillRect(cx, cy, screenWidth, GameController.ScreenHeight);
            int p = (int)(camera.x * 30.0 / 120.0);
            int stripWidth = 96 * s;
            int first = (int)((camera.x - p) / stripWidth);
            int last = first + screenWidth / stripWidth + 1;
            for (int i = first; i <= last; i++)
            {
                int x = p + stripWidth * i;
                g.DrawImage(skyImage, x, -82 * s, 0);
                if (customMapId == -1 && mapImage != null)
                    g.DrawImage(mapImage, x, 14 * s, DrawSurface.Left | DrawSurface.Bottom);
            }
            for (int i = 0; i < stars.Count(); i++)
            {
                SlotEntry star = (SlotEntry)stars.Get(i);
                int sx = star.X + p;
                if (sx > camera.x && sx < camera.x + screenWidth)
                {
                    g.SetColor(starColours[star.Value & 3]);
                    g.FillRect(sx, star.Y, 1, 1);
                }
            }
            // The day's clouds in the world map's first cloud picture (the painters' class
            // initialisation installs it); none are drawn without it.
            GameImage cloudImage = WorldMapScreen.cloudImages != null && WorldMapScreen.cloudImages.Length > 0 ? WorldMapScreen.cloudImages[0] : null;
            if (clouds != null && cloudImage != null)
            {
                for (int i = 0; i < clouds.Length; i++)
                    g.DrawImage(cloudImage, clouds[i].X, clouds[i].Y, 0);
            }
            for (int i = 0; i < GameController.Effects.Count(); i++)
                PaintItem(GameController.Effects.Get(i), g);
            if (groundEffects != null)
            {
                for (int i = 0; i < groundEffects.Count(); i++)
                    PaintItem(groundEffects.Get(i), g);
            }
            if (screenWidth > mapWidth * tileSize)
            {
                g.SetColor(0);
                g.FillRect(cx, cy, -cx, GameController.ScreenHeight);
                g.FillRect(mapWidth * tileSize * s, cy, -cx, GameController.ScreenHeight);
            }
        }

        // The three lists merged by y: on equal y effects first, then decorations, then objects.
        // A list at its end stands as its sentinel at y = 10000 and is never taken itself: an
        // entry at or past the sentinels' depth (a server may place one at any 16-bit y) is
        // drawn after the others in its list's order, instead of the merge stepping the ended
        // list's index on and on (about 2^31 passes a frame). Inside the map the order is the
        // sentinels' merge unchanged.
        public void PaintObjects(DrawSurface g)
        {
            try
            {
                mergeObject = mergeDecoration = mergeEffect = 0;
                objectSentinel.x = 10000;
                objectSentinel.y = 10000;
                int objectCount = objects.Count(), decorationCount = decorations.Count(), effectCount = effects.Count();
                while (mergeObject < objectCount || mergeDecoration < decorationCount || mergeEffect < effectCount)
                {
                    bool moreObjects = mergeObject < objectCount;
                    bool moreDecorations = mergeDecoration < decorationCount;
                    bool moreEffects = mergeEffect < effectCount;
                    object o = moreObjects ? objects.Get(mergeObject) : objectSentinel;
                    object d = moreDecorations ? decorations.Get(mergeDecoration) : decorationSentinel;
                    object e = moreEffects ? effects.Get(mergeEffect) : objectSentinel;
                    int oy = DepthOf(o), dy = DepthOf(d), ey = DepthOf(e);
                    if (moreObjects && (oy < dy || !moreDecorations) && (oy < ey || !moreEffects))
                    {
                        PaintItem(o, g);
                        mergeObject++;
                    }
                    else if (moreDecorations && (dy < ey || !moreEffects))
                    {
                        PaintItem(d, g);
                        mergeDecoration++;
                    }
                    else
                    {
                        PaintItem(e, g);
                        mergeEffect++;
                    }
                }
                PaintSelectionMarker(g);
                if (ArrivalVehicle.busy != 0)
                    entrySequence.Draw(g);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public void PaintForegroundEffects(DrawSurface g)
        {
            if (overlayEffects == null)
                return;
            for (int i = 0; i < overlayEffects.Count(); i++)
                PaintItem(overlayEffects.Get(i), g);
        }

        public void PaintSelectionMarker(DrawSurface g)
        {
            MapObject o = selectedObject;
            if (GameController.ResourceSet != 0 || o == null || selectionMarkerImage == null)
                return;
            int s = UiComponent.Unit;
            int h = o.kind == 7 ? 10 : o.height;
            g.DrawImage(selectionMarkerImage, o.x * s, (o.y - h) * s - markerBob / 2, 3);
        }

        // Drops the prerendered images and ends any prerender.
        static void DropPrerender()
        {
            prerenderImages = null;
            prerenderRow = -1;
            prerenderCache = null;
        }

        // Three textures of a, b and c columns (a = W / 3, b = (W - a) / 2, c the rest) and the
        // full map height, filled one row at a time by PrerenderNextRow.
        public static void BeginMapPrerender()
        {
            try
            {
                prerenderImages = null;
                Resources.UnloadUnusedAssets();
                int ts = tileSize * UiComponent.Unit;
                int w = mapWidth, h = mapHeight;
                prerenderA = w / 3;
                prerenderB = (w - prerenderA) / 2;
                prerenderC = w - prerenderA - prerenderB;
                GameImage[] images = new GameImage[3];
                int[] columns = { prerenderA, prerenderB, prerenderC };
                for (int i = 0; i < 3; i++)
                {
                    GameImage image = new GameImage();
                    image.texture = new Texture2D(columns[i] * ts, h * ts);
                    image.width = columns[i] * ts;
                    image.height = h * ts;
                    images[i] = image;
                }
                prerenderImages = images;
                int largest = 0;
                for (int i = 0; cellGraphics != null && i < cellGraphics.Length; i++)
                    if (cellGraphics[i] > largest)
                        largest = cellGraphics[i];
                prerenderCache = new Color[largest + 1][];
                prerenderRow = 0;
                prerenderActive = true;
            }
            catch (Exception failure)
            {
                DebugLog.LogWithException(failure, PrerenderFailedText);
            }
        }

        // Copies row prerenderRow of the tile layer into the three textures; after the last row
        // the textures are applied and shown from the next frame.
        public static void PrerenderNextRow()
        {
            int r = prerenderRow;
            SpriteSheet sheet = tileSheet;
            if (r < 0 || prerenderImages == null || cellGraphics == null || prerenderCache == null)
                return;
            int w = mapWidth, h = mapHeight;
            int ts = tileSize * UiComponent.Unit;
            if (sheet != null && sheet.image != null && sheet.image.texture != null && sheet.frameHeight > 0)
            {
                int fw = sheet.frameWidth;
                int n = sheet.image.height / sheet.frameHeight;
                int columns = sheet.image.width / fw;
                Texture2D source = sheet.image.texture;
                for (int col = 0; col < w; col++)
                {
                    int index = r * w + col;
                    if (index >= cellGraphics.Length)
                        break;
                    int v = cellGraphics[index];
                    if (v < 0 || n <= 0 || v / n >= columns)
                        continue;
                    if (v >= prerenderCache.Length)
                        continue;
                    Color[] block = prerenderCache[v];
                    if (block == null)
                    {
                        block = source.GetPixels((v / n) * fw, (n - 1 - v % n) * fw, fw, fw);
                        prerenderCache[v] = block;
                    }
                    int y = (h - r - 1) * ts;
                    if (col < prerenderA)
                        prerenderImages[0].texture.SetPixels(col * ts, y, fw, fw, block);
                    else if (col < prerenderA + prerenderB)
                        prerenderImages[1].texture.SetPixels((col - prerenderA) * ts, y, fw, fw, block);
                    else
                        prerenderImages[2].texture.SetPixels((col - prerenderA - prerenderB) * ts, y, fw, fw, block);
                }
            }
            prerenderRow = r + 1;
            if (prerenderRow >= h)
            {
                prerenderRow = -1;
                prerenderCache = null;
                for (int i = 0; i < 3; i++)
                    prerenderImages[i].texture.Apply();
            }
        }
    }
}
