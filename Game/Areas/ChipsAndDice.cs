using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The dice table's chips, squares and dice, made, stepped and drawn by ListArea: the local player's
    // count on a square, a seat's chips on a square (possibly gliding to another), the six
    // symbol squares and the three rolling dice. Their pictures are icons of the game data
    // cache; an icon not yet arrived makes the draw do nothing for that frame.
    public static class BettingIcons
    {
        public const int Chips = 870, SmallChips = 871, Symbols = 872, Dice = 874;

        public static GameImage Icon(int id)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestIcon(id);
            return entry.stamp == -1 ? null : entry.image;
        }

        // The chip frame of that colour centred at (x, y), then the amount over it.
        public static void DrawChip(DrawSurface surface, int icon, int colour, int amount, int x, int y)
        {
            GameImage chips = Icon(icon);
            if (chips == null)
                return;
            surface.DrawRegion(chips, 0, colour * ListArea.ChipHeight, ListArea.ChipWidth, ListArea.ChipHeight, 0, x, y,
                               DrawSurface.HCenter | DrawSurface.VCenter);
            UiFont font = GameController.Font0;
            if (font != null && font.font != null)
                font.DrawString(surface, amount.ToString(), x, y - font.LineHeight() / 2, TextAlign.Centre);
        }
    }

    public class ChipLabel
    {
        public int x, y, amount, colour;

        public ChipLabel(int x, int y, int amount, int colour)
        {
            this.x = x;
            this.y = y;
            this.amount = amount;
            this.colour = colour;
        }

        public void Draw(DrawSurface surface)
        {
            int icon = GameController.ScreenWidth > 200 ? BettingIcons.Chips : BettingIcons.SmallChips;
            BettingIcons.DrawChip(surface, icon, colour, amount, x, y);
        }
    }

    public class MovingChip
    {
        public int x, y, amount, colour, source, destination, targetX, targetY;
        public bool arrived, arriving;

        // Halves the distance to the target each step; the last pixel (either side) snaps.
        public void Step()
        {
            x = Approach(x, targetX);
            y = Approach(y, targetY);
            if (arriving && x == targetX && y == targetY)
                arrived = true;
        }

        static int Approach(int from, int to)
        {
            if ((uint)(to - from) > 1)
                return from + ((to - from) >> 1);
            return to;
        }

        // In the quarter of the square its colour selects.
        public void Draw(DrawSurface surface)
        {
            if (arrived)
                return;
            int cx = x + ListArea.SquareWidth / 4 + (colour % 2) * ListArea.SquareWidth / 2;
            int cy = y + ListArea.SquareHeight / 4 + (colour / 2) * ListArea.SquareHeight / 2;
            BettingIcons.DrawChip(surface, BettingIcons.Chips, colour, amount, cx, cy);
        }
    }

    public class BetSquare
    {
        public int symbol, count, x, y;

        public BetSquare(int symbol, int x, int y)
        {
            this.symbol = symbol;
            this.x = x;
            this.y = y;
        }
    }

    public class RollingDie
    {
        // One face sequence of eight faces per die, filled by ListArea's constructor.
        public static int[][] FaceSequences = new int[3][];
        public static byte FrameWidth = 54, FrameHeight = 50;

        public int x, y, face, position, number, finalFace;
        public bool stopped;

        public RollingDie(int number, int x, int y)
        {
            this.number = number;
            this.x = x;
            this.y = y;
            face = number;
            bool large = UiComponent.Unit == 2;
            FrameWidth = (byte)(large ? 108 : 54);
            FrameHeight = (byte)(large ? 108 : 50);
        }

        // Rolls on even frames until stopped; a stopped die shows its final face at once.
        public void Step()
        {
            if (stopped)
            {
                face = finalFace;
                return;
            }
            if (GameController.FrameCounter % 2 != 0)
                return;
            int[] sequence = FaceSequences[number];
            position++;
            if (position > sequence.Length - 1)
                position = 0;
            face = sequence[position];
        }

        public void Draw(DrawSurface surface)
        {
            GameImage strip = BettingIcons.Icon(BettingIcons.Dice);
            if (strip == null)
                return;
            surface.DrawRegion(strip, 0, face * FrameHeight, FrameWidth, FrameHeight, 0, x, y, DrawSurface.Top | DrawSurface.HCenter);
        }
    }
}
