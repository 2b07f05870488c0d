using System.Diagnostics;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // One of the two players of a Xiangqi table against the game-server peer's table. At its
    // 10th update it starts the connection; at its 11th it handles the server's messages until
    // the table is joined with both seats taken, then the owner (red) waits for the other's ready
    // mark and starts the game, the other (black) gets ready; both handle messages until the game
    // runs. From then on the input script's taps play the moves. Whenever the game waits for the
    // server (the echo of the local move, or the opponent's move) the update handles the
    // server's messages until it has come (at most 60 s each), so that every later step falls on
    // a known update. Logs the start and each move, takes a screenshot whenever the game begins
    // to wait for the opponent, and logs the state at update ShotUpdate.
    public class PlayerXiangqiBehaviour : ScriptHost
    {
        public const int ShotUpdate = 230;
        string colour = "";
        bool started;
        int seenMoves;
        int shotAt = -1;

        static readonly Stopwatch clock = Stopwatch.StartNew();

        bool Pump(string what, System.Func<bool> done)
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while (!done() && waited.ElapsedMilliseconds < 60000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
            if (!done())
                Debug.Log("[xiangqi] " + colour + " waited in vain for " + what + " at update " + updateCount);
            return done();
        }

        static bool BothSeated()
        {
            if (GameController.CurrentScreen != TileArea.GetInstance() || AreaBase.Members.Count() < 2)
                return false;
            for (int i = 0; i < 2; i++)
                if (AreaBase.Seat(i).id == -1)
                    return false;
            return true;
        }

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Xiangqi";
                GameController.StartConnection();
            }
            if (updateCount == 11)
                Begin();
            if (!started)
                return;
            TileMapLogic game = TileArea.Game;
            TileArea area = TileArea.GetInstance();
            // A local move sent (the opponent to move, the turn cleared until the server's echo
            // names the next mover).
            if (game.moving && area.TurnId == -1 && game.state != 3 && game.position.sideToMove == (TileMapLogic.Flipped ? 0 : 1))
                Pump("the echo", () => area.TurnId != -1);
            // Waiting for the opponent: first a frame drawn as it is, with its screenshot
            // "xiangqi-<colour>-<move count>.png", then the wait.
            if (game.state == 2 && !game.moving && area.TurnId != -1)
            {
                if (shotAt != game.position.moveCount)
                {
                    shotAt = game.position.moveCount;
                    Application.CaptureScreenshot("xiangqi-" + colour + "-" + shotAt + ".png");
                }
                else
                    Pump("the opponent", () => game.state != 2);
            }
            if (game.position.moveCount != seenMoves)
            {
                seenMoves = game.position.moveCount;
                Debug.Log("[xiangqi] " + colour + " sees move count " + seenMoves + " at update " + updateCount + ", last move " + game.lastMove
                          + ", state " + game.state + ", key " + game.position.key
                          + ", " + clock.ElapsedMilliseconds + " ms");
            }
            if (updateCount == ShotUpdate)
            {
                Debug.Log("[xiangqi] " + colour + " at the end: state " + game.state + " turn " + area.TurnId + " flipped "
                          + TileMapLogic.Flipped + " origin " + game.originX + " " + game.originY + " cell " + game.cellWidth + " " + game.cellHeight);
            }
        }

        void Begin()
        {
            if (!Pump("the seats", BothSeated))
            {
                Debug.Log("[xiangqi] the table was not joined");
                return;
            }
            TileArea area = TileArea.GetInstance();
            if (AreaBase.IsTableOwner())
            {
                colour = "red";
                Pump("the ready mark", () => AreaBase.Seat(1).areaFlag);
                area.OnCommand(2);
            }
            else
            {
                colour = "black";
                area.OnCommand(5);
            }
            if (!Pump("the start", () => AreaBase.IsPlaying && TileArea.Game != null))
            {
                Debug.Log("[xiangqi] " + colour + ": the game did not start");
                return;
            }
            started = true;
            seenMoves = TileArea.Game.position.moveCount;
            Debug.Log("[xiangqi] " + colour + " plays, flipped " + TileMapLogic.Flipped + ", player " + AreaBase.LocalId() + ", first mover "
                      + area.TurnId + " at update " + updateCount);
        }
    }
}
