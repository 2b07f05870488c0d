using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // Base of everything that walks on the map's 24-pixel tile grid: the player characters and
    // the map entities. It keeps the position, the walk target and velocity, the state and
    // facing, the hop values, the name and identifier and an optional speech bubble, and answers
    // the two tile questions of walking: may it move by (dx, dy), and can it slide past an
    // obstacle.
    public class MapWalker : MapObject
    {
        // The facing the camera looks ahead for (0: facing right), and the one a marker facing
        // left is drawn with (2).
        public const sbyte faceLead = 0;
        public const sbyte faceBack = 2;

        // The facing every walker starts with (2: facing left).
        public static sbyte DefaultFacing;

        // The tile code of plain floor.
        public const int FloorTile = 80;
        // How far above its position the bubble's tail sits.
        public const int BubbleRise = 45;

        static MapWalker()
        {
            DefaultFacing = 2;
        }

        // 0 normal; 2: the move test starts from the target instead of the position.
        public byte walkMode;
        // Height of the figure, for labels and bubbles.
        public short figureHeight;
        public string name = "";
        // The speech bubble shown above the walker, or null.
        public SpeechBubble bubble;
        public int id;
        public int frame;
        public sbyte maxVerticalSpeed = 7;
        // The hop.
        public sbyte verticalSpeed;
        public sbyte verticalOffset;
        // Where the walker goes.
        public int targetX;
        public int targetY;
        // Movement per frame.
        public int velocityX;
        public int velocityY;
        public int speed = 4;
        // -1 inactive, 0 standing, 1 walking; 2, 4 (seated) and 10 (in the air) do not walk.
        public sbyte state;
        // Set while a map tap has offered this walker in the ring menu.
        public bool highlight;
        // 0 facing right, 2 facing left.
        public sbyte facing = DefaultFacing;
        // Not 0 while the figure is not drawn.
        public byte hidden;

        public void InitWalker()
        {
            name = "";
            maxVerticalSpeed = 7;
            speed = 4;
            facing = DefaultFacing;
        }

        // Position and target both.
        public void SetPosition(int x, int y)
        {
            this.x = x;
            this.y = y;
            targetX = x;
            targetY = y;
        }

        public override void Paint(DrawSurface surface)
        {
            if (bubble != null && !(GameController.CurrentScreen is RadialMenuScreen))
                bubble.Draw(surface);
        }

        // Keeps the bubble above the walker and drops it once it has expired.
        public override void Update()
        {
            if (bubble == null)
                return;
            bubble.SetPosition(x, y - BubbleRise);
            if (bubble.Tick())
                bubble = null;
        }

        public virtual void PaintAt(DrawSurface surface, int x, int y) { }

        // True when the move by (dx, dy) is blocked; otherwise the velocity points along it.
        public virtual bool CanMove(int dx, int dy)
        {
            if (state == -1 || state == 10 || state == 2 || state == 4)
            {
                velocityX = 0;
                velocityY = 0;
                return true;
            }
            state = 1;
            int fromX = walkMode == 2 ? targetX : x;
            int fromY = walkMode == 2 ? targetY : y;
            if (World.IsWalkableTile(fromX + dx, fromY + dy))
            {
                if (dx != 0)
                    velocityX = dx > 0 ? speed : -speed;
                if (dy != 0)
                    velocityY = dy > 0 ? speed : -speed;
                return false;
            }
            velocityX = 0;
            velocityY = 0;
            return true;
        }

        // Slides along an obstacle: sideways past a blocked step when the floor beside the step
        // is open. True when a slide was started (the main screen then sends the position).
        public bool TryMove(int dx, int dy)
        {
            if (state != 0 && state != 1)
                return false;
            int c = x;
            if (walkMode == 0)
                c = dx < 0 ? c - 7 : c + 7;
            if (dx != 0)
            {
                if (IsFloor(c + dx, y - World.tileSize) && IsFloor(c, y - World.tileSize))
                    velocityY = -speed;
                else if (IsFloor(c + dx, y + World.tileSize) && IsFloor(c, y + World.tileSize))
                    velocityY = speed;
                else
                    return false;
                targetX = c;
            }
            else if (dy != 0)
            {
                if (IsFloor(c - World.tileSize, y + dy) && IsFloor(c - World.tileSize, y))
                    velocityX = -speed;
                else if (IsFloor(c + World.tileSize, y + dy) && IsFloor(c + World.tileSize, y))
                    velocityX = speed;
                else
                    return false;
                targetY = y;
            }
            else
                return false;
            GameScreen.GetInstance().SendPlayerPosition();
            return true;
        }

        static bool IsFloor(int x, int y)
        {
            return World.GetTileAt(x, y) == FloorTile;
        }
    }
}
