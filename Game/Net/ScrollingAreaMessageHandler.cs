using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The gem duel's handler behind the area message handler (kind 21): a two-player area with
    // an 8 by 8 board and HP and mana gauges per player, the players found by identifier among
    // the area's objects and seats. A message for another map or zone is ignored. It has no guard
    // of its own: the area message handler's covers it (a board shorter than 64 bytes, a player
    // not at the table or a cell outside the board is an error that drops the message).
    public class ScrollingAreaMessageHandler : ZoneAreaHandler
    {
        public const int Players = 2;
        public const int BoardSize = 8;
        // The delay of 51's floating amounts, in frames.
        public const int AmountDelay = 30;

        static readonly ScrollingAreaMessageHandler shared = new ScrollingAreaMessageHandler();

        public static void Attach()
        {
            AttachArea(2, 0, 2, 0, ScrollingArea.GetInstance, shared);
        }

        // Eight rows of eight cells. A body that ends inside the board fails the message instead
        // of reading the missing cells as 0: a board padded with empty cells would start a duel
        // on cells the server never sent.
        static sbyte[][] ReadBoard(ByteReader r)
        {
            if (r.Remaining < BoardSize * BoardSize)
                throw new System.IndexOutOfRangeException("A board of " + r.Remaining + " bytes, not " + BoardSize * BoardSize);
            sbyte[][] board = new sbyte[BoardSize][];
            for (int row = 0; row < BoardSize; row++)
                board[row] = ReadRow(r, BoardSize);
            return board;
        }

        protected override void HandleInZone(sbyte command, ByteReader r)
        {
            ScrollingArea area = ScrollingArea.GetInstance();
            switch (command)
            {
            case 20:
            {
                sbyte b = r.ReadByte();
                int v = r.ReadInt();
                sbyte[][] board = ReadBoard(r);
                // Both seats are read and found before either changes.
                GameCharacter[] players = new GameCharacter[Players];
                short[][] values = new short[Players][];
                for (int p = 0; p < Players; p++)
                {
                    players[p] = Player(area, r.ReadInt());
                    values[p] = new[] { r.ReadShort(), r.ReadShort(), r.ReadShort(), r.ReadShort() };
                }
                for (int p = 0; p < Players; p++)
                {
                    GameCharacter player = players[p];
                    player.gaugeValue = values[p][0];
                    player.gaugeAMax = player.gaugeA = values[p][1];
                    player.gaugeB = values[p][2];
                    player.gaugeBMax = values[p][3];
                    player.gaugeADelta = 0;
                    player.gaugeBDelta = 0;
                    player.speed *= 2;
                    player.SetAction(4);
                }
                area.StartDuel(v, b, board);
                break;
            }
            case 64:
                ReadTurn(r, area);
                break;
            case 21:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                area.ApplySwap(a, b, r.ReadByte());
                break;
            }
            case 49:
                area.NextTurn(r.ReadInt());
                break;
            case 24:
            {
                int a = r.ReadInt();
                area.ReplaceBoard(a, ReadBoard(r));
                break;
            }
            case 51:
                ReadResults(r, area);
                break;
            }
        }

        static void ReadTurn(ByteReader r, ScrollingArea area)
        {
            int n = r.ReadByte();
            if (n < 0)
                n = 0;
            sbyte[] bytes = new sbyte[n];
            SlotEntry[] slots = new SlotEntry[n];
            for (int i = 0; i < n; i++)
            {
                bytes[i] = r.ReadByte();
                SlotEntry slot = new SlotEntry();
                slot.Value = r.ReadByte();
                slot.Kind = r.ReadByte();
                slots[i] = slot;
            }
            sbyte b = r.ReadByte();
            int m = r.ReadByte();
            ObjectList texts = new ObjectList();
            for (int i = 0; i < m; i++)
                texts.Add(r.ReadString());
            // Both seats are read and found, and the cells checked, before anything changes.
            GameCharacter[] players = new GameCharacter[Players];
            int[][] values = new int[Players][];
            for (int p = 0; p < Players; p++)
            {
                players[p] = Player(area, r.ReadInt());
                values[p] = new int[] { (byte)r.ReadByte(), r.ReadShort(), r.ReadShort(), r.ReadShort(), r.ReadBool() ? 1 : 0 };
            }
            area.CheckCells(bytes, slots);
            for (int p = 0; p < Players; p++)
            {
                GameCharacter player = players[p];
                player.gaugeMark = (byte)values[p][0];
                player.gaugeValue = (short)values[p][1];
                player.gaugeADelta = (short)(values[p][2] - player.gaugeA);
                player.gaugeBDelta = (short)(values[p][3] - player.gaugeB);
                player.gaugeHit = values[p][4] != 0;
                if (player.gaugeHit)
                    area.Critical = true;
            }
            area.ApplyMatchResult(bytes, slots, b, texts);
        }

        static void ReadResults(ByteReader r, ScrollingArea area)
        {
            // Both seats are read and found before anything changes: a message cut short or a
            // participant not at the table leaves the duel as it was.
            GameCharacter[] players = new GameCharacter[Players];
            int[] amounts = new int[Players];
            for (int p = 0; p < Players; p++)
            {
                players[p] = Player(area, r.ReadInt());
                amounts[p] = r.ReadInt();
            }
            ObjectList lines = new ObjectList();
            for (int p = 0; p < Players; p++)
            {
                int amount = amounts[p];
                GameCharacter player = players[p];
                player.speed /= 2;
                player.state = 0;
                player.SetBalance(player.GetBalance() + amount);
                if (amount == 0)
                    continue;
                GameController.AddFloatingAmount(amount, player.x, player.y, -1, AmountDelay);
                if (amount > 0)
                    area.WinnerId = player.id;
                // Each result line comes after a line of its own holding the loss case's fixed
                // text, for the winner's line as for the loser's: the duel's result list is
                // composed so, and has no heading of its own.
                lines.Add(AreaTexts.LossCase);
                lines.Add(player.name + AreaTexts.Separator + (amount > 0 ? AreaTexts.Win + AreaTexts.WinCase : AreaTexts.Loss + AreaTexts.LossCase) + amount + AreaTexts.Unit);
            }
            area.EndDuel(lines);
        }

        // The participant's figure; one not at the table is an error that drops the message.
        static GameCharacter Player(ScrollingArea area, int id)
        {
            GameCharacter player = area.Figure(id);
            if (player == null)
                throw new System.ArgumentException("No participant " + id + " at the duel");
            return player;
        }
    }
}
