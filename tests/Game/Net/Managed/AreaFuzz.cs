using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // Fuzz target of the area handlers (mirel-managed-fuzz AreaFuzz): the input's first byte is
    // the command, the second chooses the area kind behind the area message handler (none, or
    // one of the six that 61 attaches), the rest is the body, handed to the installed area
    // handler in the area (1, 2) with the objects 5 and 6 placed and two members seated (the card
    // tables: four players joined, the local player first). The
    // handlers may not raise, the area handler stays the dispatcher's, and the kind's handler
    // stays behind it unless the message was a 61; the shared state starts over for every input.
    public static class AreaFuzz
    {
        static readonly int[] kinds = { 0, 1, 5, 3, 7, 21, 22 };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 2)
                return 0;
            AreaProbe.Reset();
            int choice = (input[1] & 0xFF) % kinds.Length;
            if (kinds[choice] == 0)
                AreaMessageHandler.Install();
            else
            {
                AreaProbe.Enter(kinds[choice]);
                AreaProbe.AddObject(5, 4, 1000, 300);
                AreaProbe.AddObject(6, 7, 900, 200);
            }
            if (kinds[choice] == 3 || kinds[choice] == 7)
                SeatCardTable();
            else
                AreaProbe.AddMembers(2);
            AreaProbe.SetZone(1, 2);
            ISubHandler before = AreaMessageHandler.SecondLevel;
            sbyte[] body = new sbyte[input.Length - 2];
            Array.Copy(input, 2, body, 0, body.Length);
            // The dispatcher's second step: the installed handler (the area handler) takes the
            // message; the dispatcher's own commands (the client state and its handler switch
            // among them) are fuzz_game_dispatcher's.
            MessageDispatcher.GetInstance().SubHandler.Handle(new NetMessage(input[0], body));
            if (!(MessageDispatcher.GetInstance().SubHandler is AreaMessageHandler))
                throw new Exception("The area handler is no longer installed after command " + input[0]);
            if (input[0] != 61 && AreaMessageHandler.SecondLevel != before)
                throw new Exception("Command " + input[0] + " replaced the area kind's handler");
            return (input[0] & 0xFF) * 8 + choice;
        }

        // The card tables' four seats (players 1 to 4, the local player 1), joined as the
        // table's 8 does, so that the messages reach the tables' rules.
        static void SeatCardTable()
        {
            GameCharacter local = new GameCharacter();
            local.id = 1;
            GameSettings.Player = local;
            ObjectList seats = new ObjectList();
            for (int i = 1; i <= 4; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = i;
                seats.Add(seat);
            }
            AreaBase area = (AreaBase)AreaMessageHandler.CurrentArea;
            area.JoinTable(1, 2, 1, 0, seats);
            area.ApplyLayout();
        }

        static sbyte[] Seed(int command, int kind, params int[] body)
        {
            sbyte[] seed = new sbyte[body.Length + 2];
            seed[0] = (sbyte)command;
            seed[1] = (sbyte)Array.IndexOf(kinds, kind);
            for (int i = 0; i < body.Length; i++)
                seed[i + 2] = (sbyte)body[i];
            return seed;
        }

        static int[] Board(params int[] head)
        {
            int[] body = new int[head.Length + 64 + 28];
            Array.Copy(head, body, head.Length);
            int at = head.Length + 64;
            int[] players = { 0, 0, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 6, 0, 1, 0, 2, 0, 3, 0, 4 };
            Array.Copy(players, 0, body, at, players.Length);
            return body;
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                Seed(61, 0, 22),
                Seed(61, 0, 7),
                Seed(6, 22, 1, 2, 3, 4),
                Seed(7, 22, 3, 5, 0x2B, 3, 0, 0, 0, 10),
                Seed(8, 22, 1, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 100, 0, 2, 0x4D, 0x65, 0, 0, 1, 0, 1, 0, 9, 0, 0, 0, 50, 1, 0, 3,
                     0, 0, 0, 7, 0, 1, 0x4F, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF),
                Seed(12, 22, 2, 0, 0, 0, 9, 0, 1, 0x4B, 0, 0, 0, 3, 1, 0, 44, 0, 0, 0, 150, 0, 6),
                Seed(52, 1, 1, 2, 0, 0, 0, 5, 0, 0, 0, 7, 0, 1, 0x78),
                Seed(9, 22, 1, 2, 0, 0, 0, 5, 0, 2, 0x68, 0x69),
                Seed(11, 22, 1, 2, 0, 0, 0, 100),
                Seed(14, 1, 0, 0, 0, 5, 0, 0, 0, 6),
                Seed(21, 22, 1, 2, 3, 1, 2, 3, 4, 5, 6),
                Seed(62, 22, 1, 2, 5, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2),
                Seed(65, 22, 1, 2, 1, 3, 4, 2),
                Seed(51, 22, 1, 2, 0, 0, 0, 5, 0, 0, 0, 6),
                Seed(37, 1, 1, 0, 0, 0, 5, 0, 0, 0, 150, 0xFF, 0xFF, 0xFF, 0xEC),
                Seed(22, 1, 1, 2, 0, 0, 0, 6, 4, 5),
                Seed(20, 21, Board(1, 2, 3, 0, 0, 0, 9)),
                Seed(64, 21, 1, 2, 1, 10, 11, 12, 4, 1, 0, 1, 0x74, 0, 0, 0, 5, 2, 0, 3, 3, 0xE8, 1, 0x2C, 1, 0, 0, 0, 6, 1, 0, 4, 3, 0x84, 0, 0xC8, 0),
                Seed(51, 21, 1, 2, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 6, 0xFF, 0xFF, 0xFF, 0xFD),
                Seed(51, 7, 1, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8,
                     1, 2, 0xFF, 3, 0xFF, 0xFF, 0xFF, 0xFF, 4),
                Seed(62, 7, 1, 2, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0xFE, 5, 6, 7, 0xFF, 8, 0xFF, 9, 0xFF, 10, 11, 0xFF, 0xFF, 12, 0xFF, 13),
                Seed(65, 7, 1, 2, 0, 0, 0, 7, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 9, 8),
                Seed(20, 7, 1, 2, 2, 0, 1, 2, 3, 4, 5, 6, 7, 51, 0, 0, 3, 0xE8, 0, 0, 7, 0xD0),
                Seed(20, 3, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF, 0, 0, 3, 0xE8),
                Seed(53, 3, 1, 2, 0, 0, 0, 4, 1, 2, 3),
                Seed(21, 3, 1, 2, 0, 0, 0, 1, 2, 5, 6, 0, 0, 0, 3),
                Seed(30, 22, 1, 2, 3),
            };
        }
    }
}
