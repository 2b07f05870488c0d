using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The view position over the map: the offset, in screen pixels, of the map point shown at the
    // top-left corner of the map view. It follows the player with a horizontal look-ahead, scrolls
    // toward its target an eighth of the way a frame (sixteenths of a pixel carried over), glides
    // after a flick, centres maps smaller than the screen and keeps the view inside larger ones.
    // One shared instance (GetInstance); main thread only.
    public class MapCamera
    {
        public static MapCamera instance;

        // Horizontal look-ahead in screen pixels (screen width / 20, at least 20).
        public static int leadDistance;
        // One map tile in screen pixels: tileSize x scale x zoom.
        public static int tileSpan;
        // While the arrival vehicle places the camera itself: the scroll step only clamps.
        public static bool freeScroll;
        // The view does not follow the player (set by the screens that place it, and whenever the
        // map is wider than the screen); cleared by Reset.
        public static bool manual;
        // A flick glides (set by the map's touch handling on release).
        public static bool flinging;

        // Screen pixels.
        public float x;
        public float y;
        public float targetX;
        public float targetY;
        public float maxX;
        public float maxY;
        // Tick count / 100 when the last flick came to rest; 0 after CenterOn and a pinch.
        public long flingEndTime;
        // Last scroll step and the part not yet applied, in sixteenths of a pixel.
        public float velocityX;
        public float velocityY;
        public float carryX;
        public float carryY;
        public float zoom = 1.0f;
        // Flick speed left by a drag of the map; no scrolling or following while either is not 0.
        public float flingX;
        public float flingY;

        public static MapCamera GetInstance()
        {
            if (instance == null)
                instance = new MapCamera();
            return instance;
        }

        public void SetPosition(int x, int y)
        {
            this.x = targetX = x;
            this.y = targetY = y;
        }

        public void Snap()
        {
            x = targetX;
            y = targetY;
        }

        public static void SetLeadDistance(int d) { leadDistance = d; }

        static int Scale { get { return UiComponent.Unit; } }
        static int MapPixelsX { get { return World.mapWidth * tileSpan; } }
        static int MapPixelsY { get { return World.mapHeight * tileSpan; } }

        // Aims at the player, looking ahead in the direction it faces.
        public void FollowPlayer()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            int scale = Scale;
            int px = player.facing == MapWalker.faceLead ? player.x * scale + leadDistance : player.x * scale - leadDistance;
            targetX = (int)(px - GameController.CenterX / zoom);
            int fullHeight = GameController.FullHeight;
            targetY = (int)(player.y * scale - (fullHeight / zoom - ((fullHeight / 2) / zoom - tileSpan / 3)));
            if (player.facing == MapWalker.faceBack)
            {
                if (player.x < GameController.CenterX / (scale * zoom))
                    targetX = 0;
            }
            else if (targetX > maxX)
                targetX = maxX;
        }

        // Aims at a point (screen pixels of the map) inside the map.
        public void CenterOn(float px, float py)
        {
            flingEndTime = 0;
            targetX = px - GameController.CenterX;
            targetY = py - GameController.FullHeight / 2;
            if (targetX < 0)
                targetX = 0;
            if (targetX > MapPixelsX - GameController.ScreenWidth)
                targetX = MapPixelsX - GameController.ScreenWidth;
            if (targetY < 0)
                targetY = 0;
            if (targetY > MapPixelsY - GameController.FullHeight)
                targetY = MapPixelsY - GameController.FullHeight;
            FitToMap();
        }

        // Centres a map smaller than the screen; keeps a larger one inside its edges.
        public void FitToMap()
        {
            int fullHeight = GameController.FullHeight;
            int id = World.mapId;
            bool plain = id >= 0 && id < World.mapImageSets.Length && World.mapImageSets[id] == -1 && GameController.World != null && GameController.World.mapImage == null;
            if (plain)
            {
                if (fullHeight > MapPixelsY)
                    y = targetY = -((fullHeight - MapPixelsY) / 2);
            }
            else if (y > maxY)
                y = targetY = maxY;
            int screenWidth = GameController.ScreenWidth;
            if (screenWidth > MapPixelsX)
                x = targetX = -((screenWidth - MapPixelsX) / 2);
            else if (x < 0)
                x = targetX = 0;
        }

        // The per-frame step: fling, then (with both fling speeds 0) scroll, follow and fit.
        public void Update()
        {
            if (GameController.PinchActive)
                return;
            if (MapPixelsX > GameController.ScreenWidth)
                manual = true;
            if (flinging && IntMath.Abs((int)flingX) <= 1 && IntMath.Abs((int)flingY) <= 1)
            {
                flinging = false;
                flingEndTime = (long)(uint)ArrayUtil.TickCount() / 100;
                flingX = flingY = 0;
            }
            FlingStep();
            if (flingX != 0 || flingY != 0)
                return;
            ScrollStep();
            if (!manual)
                FollowPlayer();
            FitToMap();
        }

        void FlingStep()
        {
            if (GameController.ActiveDialog != null || (GameController.PopupMenu != null && GameController.PopupMenu.IsOpen))
                return;
            int scale = Scale;
            if (flingY != 0)
            {
                float top = maxY - World.mapHeight * World.tileSize * scale;
                if (y < top)
                    y = top;
                y += flingY / 15;
                if (y > maxY - 100 * scale)
                {
                    flingY -= flingY / 10;
                    if (y > maxY)
                        y = maxY;
                }
                targetY = y;
                flingY -= flingY / 20;
            }
            if (flingX != 0)
            {
                if (x < 100 * scale)
                {
                    flingX -= flingX / 10;
                    if (x < 0)
                        x = 0;
                }
                if (x > maxX - 100 * scale)
                {
                    flingX -= flingX / 10;
                    if (x > maxX)
                        x = maxX;
                }
                x += flingX / 15;
                targetX = x;
                flingX -= flingX / 20;
            }
        }

        void ScrollStep()
        {
            if (freeScroll)
            {
                if (x < 0)
                    x = 0;
                int limit = (int)(World.mapWidth * World.tileSize * Scale * zoom - GameController.ScreenWidth);
                if (x > limit)
                    x = limit;
                return;
            }
            if (x != targetX)
                x = Step(x, targetX, ref velocityX, ref carryX, maxX);
            if (y != targetY)
                y = Step(y, targetY, ref velocityY, ref carryY, maxY);
        }

        // One axis: an eighth of the remaining distance in sixteenths, whole pixels applied.
        static float Step(float position, float target, ref float velocity, ref float carry, float max)
        {
            velocity = 2 * (int)(target - position);
            carry += velocity;
            position += (int)carry >> 4;
            carry = (int)carry & 15;
            if (position < 0)
                position = 0;
            if (position > max)
                position = max;
            return position;
        }

        // Recomputes zoom, tile span, look-ahead, limits and targets for map key mapKey (the map
        // number + 1) and jumps there. Nothing without a player character.
        public void Reset(int mapKey)
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            int scale = Scale;
            int screenWidth = GameController.ScreenWidth;
            int fullHeight = GameController.FullHeight;
            int centerX = GameController.CenterX;
            zoom = 1.0f;
            manual = false;
            zoom = UiComponent.Zoom;
            tileSpan = (int)(World.tileSize * scale * zoom);
            leadDistance = screenWidth / 20;
            if (leadDistance < 20)
                leadDistance = 20;
            float px = player.x * scale * zoom;
            int mapX = MapPixelsX, mapY = MapPixelsY;
            if (px <= centerX)
                targetX = 0;
            else if (px < mapX - centerX - tileSpan)
                targetX = (int)(px - centerX);
            else
            {
                targetX = mapX - screenWidth;
                if (targetX < 0)
                    targetX = 0;
            }
            if (screenWidth > mapX)
                targetX = (mapX - screenWidth) / 2;
            int id = mapKey - 1;
            if (fullHeight > mapY && (id == 57 || id == 58 || id == 59 || id == 10))
                targetY = (mapY - fullHeight) / 2;
            else
                targetY = mapY - fullHeight;
            maxX = (int)((mapX - screenWidth) / zoom);
            maxY = (int)((mapY - fullHeight) / zoom);
            x = targetX;
            if (targetY > maxY)
                targetY = maxY;
            FollowPlayer();
            x = targetX;
            y = targetY;
            if (x < 0)
                x = 0;
            if (x > maxX)
                x = maxX;
            if (y > maxY)
                y = maxY;
        }
    }
}
