using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // A piece of feed thrown on the farm's ground: it flies in an arc until it lands, then lies
    // there until an animal eats it. Its place is the mover's; the animals find it by its item id
    // and skip it while Marked is not 0.
    public class FeedPiece : EasedMover
    {
        public short Id;
        public int Marked;
        public int width;
        public int height;
        public int speedX;
        public int speedY;
        public int landingY;

        public FeedPiece(int x, int y, int itemId, int speedX, int speedY, int landingY)
        {
            Init(x, y, 0);
            Id = (short)itemId;
            width = FeedPieceView.PieceSize;
            height = FeedPieceView.PieceSize;
            this.speedX = speedX;
            this.speedY = speedY;
            this.landingY = landingY;
            effect = new FeedPieceView(this);
        }
    }

    // The drawing and motion of one feed piece: a small olive square at the piece's place (the
    // mover's own position, scaled), falling one pixel per frame faster until it lands.
    public class FeedPieceView : MoverEffect
    {
        public const int PieceSize = 3;
        public const int Colour = 0x5A5B06;

        public readonly FeedPiece piece;

        public FeedPieceView(FeedPiece piece) { this.piece = piece; }

        // The drawing position handed in is not used: the piece draws at its own place.
        public override void Draw(object argument, int x, int y)
        {
            DrawSurface surface = argument as DrawSurface;
            if (surface == null)
                return;
            int s = UiComponent.Unit;
            ListMenu.FillRect(piece.x * s, piece.y * s, piece.width * s, piece.height * s, Colour, surface);
        }

        public override void Advance()
        {
            if (piece.y < piece.landingY)
            {
                piece.x += piece.speedX;
                piece.y += piece.speedY;
                piece.speedY += 1;
                return;
            }
            piece.speedX = 0;
            piece.speedY = 0;
        }
    }
}
