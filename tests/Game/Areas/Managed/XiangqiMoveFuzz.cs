using System;
using Game.Areas;
using Game.Foundation;

namespace GameTests
{
    // Fuzz target of the Xiangqi game's moves from the server (mirel-managed-fuzz XiangqiMoveFuzz):
    // the input's bytes are taken two at a time as the opponent's (source, target), played from
    // the start position through ApplyOpponentMove, each followed by the local side's turn check
    // (CheckGameOver, as before the local move is sent). Nothing may raise, the key must equal
    // one folded anew from the board after every move, and no piece may stand outside the
    // playing area.
    public static class XiangqiMoveFuzz
    {
        public static int Run(sbyte[] input)
        {
            int width = GameController.ScreenWidth, height = GameController.ScreenHeight;
            try
            {
                // The check text's bubble is laid out with the speech font.
                AreaProbe.GiveBubbleFont();
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 480;
                TileMapLogic game = new TileMapLogic();
                int played = 0;
                for (int i = 0; i + 1 < input.Length; i += 2)
                {
                    game.ApplyOpponentMove(input[i], input[i + 1]);
                    game.moving = false;
                    game.CheckGameOver();
                    if (game.position.key != XiangqiProbe.Recomputed(game.position))
                        throw new Exception("The key differs from the board's after move " + i / 2);
                    for (int s = 0; s < 256; s++)
                        if (!TileMap.InBoard(s) && game.position.board[s] != 0)
                            throw new Exception("A piece outside the playing area on square " + s);
                    played = game.position.moveCount;
                }
                return played;
            }
            finally
            {
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                TileMapLogic.Flipped = TileMapLogic.MovesConfirmed = false;
            }
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                // Black's knight out and back (squares 52 and 85), then a king's step off the board.
                new sbyte[] { 52, 85, 85, 52, 55, 7 },
                // A capture by the cannon, then a move from an empty square.
                new sbyte[] { 84, -76, 119, -121 },
                new sbyte[] { -1, -2, 0, 0 },
                new sbyte[0],
                new sbyte[] { 51, 67, 67, 51, 51, 67, 67, 51, 51, 67, 67, 51, 51, 67 },
            };
        }
    }
}
