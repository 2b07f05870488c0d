using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The seats as the table draws them: in the lobby the seat positions are stored unscaled and
    // multiplied by the display scale; during a game (or in hall mode) they are screen pixels.
    public partial class AreaBase
    {
        public const int MarkNone = 0, MarkReady = 1, MarkOwner = 2;

        // The ready mark and the owner mark; null until loaded.
        public static GameImage[] MarkImages = new GameImage[2];

        // The multiplier of the stored seat positions.
        public static int SeatScale()
        {
            return IsPlaying || IsWaitingForResult || OverlayScreen.IsActive ? 1 : Scale();
        }

        // { x, y, mark x, mark y } where seat i is drawn.
        public static int[] SeatDrawPosition(int i)
        {
            GameCharacter seat = Seat(i);
            int m = SeatScale();
            int d = m == 1 ? Scale() : 1;
            return new[] { m * seat.x, m * seat.y, m * seat.x, m * (seat.y - 50 * d) - 10 * (m - 1) };
        }

        // The owner's mark over the ready mark; none while a game runs.
        public static int MarkOf(GameCharacter seat)
        {
            if (IsPlaying)
                return MarkNone;
            if (seat.id == OwnerId)
                return MarkOwner;
            return seat.areaFlag ? MarkReady : MarkNone;
        }

        // The whole seconds left of the move timer at the participant whose turn it is; empty
        // elsewhere and once the timer has run out.
        public string CountdownOf(GameCharacter seat)
        {
            if (seat.id != TurnId || TimerEnd == 0)
                return "";
            return (-((TimerNow - TimerEnd) / 1000)).ToString();
        }

        // The lobby picture is drawn only outside a game.
        public static bool DrawsLobby() { return !IsPlaying && !IsWaitingForResult && !OverlayScreen.IsActive; }

        public void PaintSeatMark(DrawSurface surface, int x, int y, int anchor, GameCharacter seat)
        {
            int mark = MarkOf(seat);
            if (mark == MarkNone)
                return;
            GameImage image = MarkImages[mark == MarkOwner ? 1 : 0];
            if (image != null)
                surface.DrawImage(image, x, y, anchor);
        }

        public virtual void PaintSeatObjects(DrawSurface surface)
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                int[] at = SeatDrawPosition(i);
                seat.PaintAt(surface, at[0], at[1]);
                PaintSeatMark(surface, at[2], at[3], DrawSurface.HCenter | DrawSurface.VCenter, seat);
            }
        }
    }
}
