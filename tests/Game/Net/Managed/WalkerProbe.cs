using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // A map walker on a small tile map of the test's own: the move test, the slide along an
    // obstacle and the bubble's update, each answered as one line of the values they changed.
    public static class WalkerProbe
    {
        static MapWalker walker;

        public static void Reset()
        {
            GameSettings.Player = null;
            GameController.CurrentScreen = null;
            World.tileCodes = null;
            World.mapWidth = 0;
            walker = new MapWalker();
        }

        public static void SetMap(int width, sbyte[] tiles)
        {
            World.mapWidth = (short)width;
            World.tileCodes = tiles;
        }

        // A player in the given state (-5: walking a tapped path), or none for 99.
        public static void SetPlayerState(int state)
        {
            GameSettings.Player = state == 99 ? null : new GameCharacter();
            // -5 is the walk mode (pairMode) of a tapped path, any other value the state.
            if (GameSettings.Player != null && state == -5)
                GameSettings.Player.pairMode = -5;
            else if (GameSettings.Player != null)
                GameSettings.Player.state = (sbyte)state;
        }

        // A fresh walker at (x, y) with target (tx, ty) and the given state, walk mode and velocity.
        public static void Place(int state, int walkMode, int x, int y, int tx, int ty, int vx, int vy)
        {
            walker = new MapWalker();
            walker.x = x;
            walker.y = y;
            walker.targetX = tx;
            walker.targetY = ty;
            walker.state = (sbyte)state;
            walker.walkMode = (byte)walkMode;
            walker.velocityX = vx;
            walker.velocityY = vy;
        }

        public static string CanMove(int dx, int dy)
        {
            bool blocked = walker.CanMove(dx, dy);
            return (blocked ? "blocked" : "free") + Describe();
        }

        public static string TryMove(int dx, int dy)
        {
            bool slid = walker.TryMove(dx, dy);
            return (slid ? "slide" : "none") + Describe();
        }

        // Gives the walker a bubble with the lifetime and runs one update.
        public static string UpdateWithBubble(int lifetime)
        {
            walker.bubble = new SpeechBubble();
            walker.bubble.lifetime = lifetime;
            walker.Update();
            if (walker.bubble == null)
                return "dropped";
            return "kept " + walker.bubble.lifetime + " at " + walker.bubble.x + "," + walker.bubble.y;
        }

        public static string Fresh()
        {
            MapWalker w = new MapWalker();
            return new StringBuilder().Append("name '").Append(w.name).Append("' vmax ").Append(w.maxVerticalSpeed)
                .Append(" speed ").Append(w.speed).Append(" facing ").Append(w.facing).Append(" state ").Append(w.state).ToString();
        }

        static string Describe()
        {
            return " v " + walker.velocityX + "," + walker.velocityY + " target " + walker.targetX + "," + walker.targetY + " state " + walker.state;
        }
    }
}
