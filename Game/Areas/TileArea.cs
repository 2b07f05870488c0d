using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // The Xiangqi table: two seated players play against each other through the server. The
    // area starts a game on the server's start (area command 20), gives the game (TileMapLogic)
    // its input and paint, sends the local player's moves and passes the server's moves (21, and
    // 22 for the final one) on. One shared instance; main thread only.
    public class TileArea : AreaBase
    {
        public const string RedStartText = "You play red: your move.";
        public const string BlackStartText = "You play black: red moves first.";
        // The four bytes of the final-move request before its squares; their meaning is the
        // server's.
        public static readonly int[] FinalMoveBytes = { 6, 10, 1, 0 };

        public static TileArea Instance;
        // The table's game; null before the first start, replaced by every later one.
        public static TileMapLogic Game;

        public static TileArea GetInstance()
        {
            if (Instance == null)
                Instance = new TileArea();
            return Instance;
        }

        internal static void ResetForTests()
        {
            Instance = null;
            Game = null;
        }

        TileArea()
        {
        }


        // The seats are also the area's objects: the server's final move (22) names its mover
        // among them.
        public override void OnMembers(sbyte map, sbyte zone, int owner, int value, ObjectList members)
        {
            JoinTable(map, zone, owner, value, members);
            objects = Members;
        }

        // The server's start (20): the first mover and the seconds per move.
        public override void OnGameStart(int firstMover, sbyte seconds)
        {
            IsPlaying = true;
            MiddleCommand = CommandFour;
            TurnId = firstMover;
            TimerSeconds = seconds;
            TimerEnd = GameController.NowMillis() + seconds * 1000L;
            Game = new TileMapLogic();
            if (firstMover == LocalId())
                ShowSpeech(RedStartText, 65, -1);
            else
            {
                TileMapLogic.Flipped = true;
                ShowSpeech(BlackStartText, 65, -1);
            }
            Game.state = 0;
        }

        // A move from the server: the move timer restarts with every one, the local player's own
        // echo included.
        public override void OnGameMove(int mover, sbyte source, sbyte target, int next)
        {
            TimerEnd = GameController.NowMillis() + TimerSeconds * 1000L;
            TurnId = next;
            if (Game == null)
                return;
            if (next == -1)
                DebugLog.LogValue(TileMapLogic.GameOverText + "the server's final move " + (source & 255) + " to " + (target & 255) + " by " + mover);
            if (mover == LocalId())
                TileMapLogic.MovesConfirmed = true;
            else
                Game.ApplyOpponentMove(source, target);
        }

        // Sends the pending move: 22 with the final-move bytes when the game is over (the move
        // stays pending, so that a second use sends it again), else 21.
        public override void OnCommandFour()
        {
            GameController.ClearKeyPressed();
            if (Game == null || Game.pendingMove == null)
                return;
            TurnId = -1;
            sbyte source = Game.pendingMove[0], target = Game.pendingMove[1];
            if (Game.CheckGameOver())
                AreaRequests.GetInstance().SendCmd22(FinalMoveBytes[0], FinalMoveBytes[1], FinalMoveBytes[2], FinalMoveBytes[3], source, target);
            else
            {
                AreaRequests.GetInstance().SendCmd21Variant3(source, target);
                Game.pendingMove = null;
            }
        }

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            if (Game == null)
                return;
            Game.state = 0;
            Game.CheckTurn();
            Game.Layout();
        }

        public override void ProcessInput()
        {
            base.ProcessInput();
            GameController.ClearKeyPressed();
        }

        public override void Update()
        {
            base.Update();
            UpdatePlayCommands();
            if (IsPlaying && Game != null)
                Game.HandleInput();
        }

        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            if (IsPlaying)
            {
                GameController.BeginScreenDraw(surface);
                if (Game != null)
                {
                    Game.DrawBoard(surface);
                    Game.Draw(surface);
                }
                PaintDuelBars(surface);
            }
            else
                PaintSeatObjects(surface);
            GameController.BeginScreenDraw(surface);
        }

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }
    }
}
