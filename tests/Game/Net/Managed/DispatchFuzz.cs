using System;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // Fuzz target of the command dispatcher (mirel-managed-fuzz DispatchFuzz): the input's first
    // byte is the command, the second chooses the installed second-level handler (none or one of
    // the five), the rest is the body. HandleMessage must never raise, whatever the body, nor the
    // sprite definitions and placements it leaves when they play (DispatchProbe.PlayPlacements);
    // the shared state starts over for every input (DispatchProbe.Reset).
    public static class DispatchFuzz
    {
        static readonly string[] handlers = {
            "", "DataRecordHandler", "AreaMessageHandler", "GameScreenMessageHandler", "ItemMessageHandler", "ScreenAltMessageHandler",
        };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 2)
                return 0;
            DispatchProbe.Reset();
            int handler = (input[1] & 0xFF) % handlers.Length;
            DispatchProbe.Install(handlers[handler]);
            sbyte[] body = new sbyte[input.Length - 2];
            Array.Copy(input, 2, body, 0, body.Length);
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage(input[0], body));
            // The sprite definitions and placements it left play a few frames.
            DispatchProbe.PlayPlacements();
            if (GameSettings.Player == null)
                throw new Exception("The player character is gone after command " + input[0]);
            return (input[0] & 0xFF) * 8 + handler;
        }

        static sbyte[] Seed(int command, int handler, params int[] body)
        {
            sbyte[] seed = new sbyte[body.Length + 2];
            seed[0] = (sbyte)command;
            seed[1] = (sbyte)handler;
            for (int i = 0; i < body.Length; i++)
                seed[i + 2] = (sbyte)body[i];
            return seed;
        }

        // A body for each kind of row: fixed fields, counted lists, optional tails, texts, the
        // player record, the map entry with a character.
        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                Seed(-38, 0, 0xFF, 0xFF),
                Seed(-24, 0, 0, 2, 0, 0, 0, 9, 3, 0, 1, 0x41),
                Seed(-78, 0, 1, 0, 0, 0, 5, 2, 0, 1, 0x74, 0, 1, 0, 7, 0, 1, 0x61, 0, 1, 0x62),
                Seed(-84, 0, 0, 9, 0, 7, 1, 0x2C, 2, 1, 0, 11, 0, 12, 0, 0, 0, 99),
                Seed(-84, 0, 1, 9, 0, 0, 2, 1, 2, 3, 4, 5, 1, 1, 1, 2, 3, 1, 7),
                Seed(-81, 0, 0, 10, 0x32, 0x30, 0x32, 0x36, 0x2D, 0x31, 0x32, 0x2D, 0x31, 0x39, 1, 2),
                Seed(-23, 0, 0, 1, 0x61, 0, 1, 0x62, 0, 1, 0x63),
                // The server's prompt: the controller's prompt dialog opens on its text.
                Seed(-60, 0, 0, 0, 0x10, 0x92, 3, 0, 5, 0x4E, 0x61, 0x6D, 0x65, 0x3F, 1),
                Seed(-22, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5, 6, 7),
                Seed(34, 0, 0, 0, 0, 1, 0, 1, 0x41, 0, 0, 0, 10, 0, 0, 0, 0, 1, 0x2C, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4),
                Seed(50, 4, 1, 2, 0, 30, 0, 40, 1, 0, 0, 0, 7, 0, 2, 0x42, 0x6F, 1, 0, 33, 0, 100, 0, 200, 3, 0, 30, 0, 12, 1, 1, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5),
                Seed(-4, 0, 0, 0, 0x10, 0x92, 1, 0, 12, 0, 1, 2, 0, 0, 0, 50, 3, 4, 5, 6, 7, 0, 0, 0, 9, 5, 1, 0, 3, 0x63, 0x61, 0x70, 0, 7,
                     1, 0, 1, 0x6D, 0, 4, 1, 0, 3, 0, 1, 0x6E, 0, 5, 1, 6, 0),
                Seed(-64, 0, 0, 0, 0, 9, 0, 3, 3, 1, 0, 5, 0xFF, 2, 0, 0, 0, 8, 7),
                Seed(-42, 0, 1, 0, 3, 0, 1, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 9),
                Seed(-93, 0, 1, 2, 0, 0, 3, 0, 0, 1, 0, 6, 0, 0, 0, 1, 1, 1, 0, 2, 3, 0, 4, 0, 5, 1, 6, 7, 1, 8, 9, 10, 11),
                Seed(-92, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 2, 1, 3, 0, 4, 0, 1, 0x78, 1, 2),
                Seed(-58, 0, 1, 0, 4, 0, 0, 0, 1, 0x74, 0, 1, 0x75, 1),
                Seed(-59, 0, 0, 0, 0, 1, 2, 2, 0, 1, 0x61, 0, 1, 0x62, 0, 1, 0, 2),
                Seed(-7, 0, 0, 1, 0x74, 0, 8, 0x68, 0x74, 0x74, 0x70, 0x73, 0x3A, 0x2F, 0x2F),
                Seed(-1, 1, 9),
                Seed(-1, 3, 3),
                Seed(89, 0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 5, 0, 6),
                Seed(-54, 4, 0, 1, 0x74, 0, 1, 0x73, 0, 1, 0x72),
                Seed(-87, 0, 0, 1, 0, 3, 2, 0, 1, 0x61, 0, 0, 0, 9, 0xFF, 0, 0),
                // The screen message handlers: the item lists and slots, a character joining, the
                // choice arrays, the alternative map's entry and its characters.
                Seed(60, 4, 2, 101, 0, 5, 100, 0, 6, 1, 3, 0, 7, 0, 0, 0, 44, 1, 2, 1, 1, 44, 0, 8, 0),
                Seed(61, 4, 0, 0, 0, 9, 2, 0xFF, 4, 0, 30, 50, 2, 1, 0, 1, 2, 0xFF, 6, 0, 0, 2, 0xBC, 20, 3, 4, 1, 1, 0, 7, 8),
                Seed(54, 4, 0, 0, 0, 1, 0, 2, 1, 2),
                Seed(65, 4, 1, 0, 7),
                Seed(51, 3, 0, 0, 0, 7, 0, 2, 0x42, 0x6F, 1, 0, 33, 0, 100, 0, 200, 3, 30, 0, 12),
                Seed(59, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0, 1, 0x74),
                Seed(91, 3, 0, 0, 0, 1, 0, 2, 0, 3, 2, 0, 2, 9, 8, 0, 0),
                Seed(-65, 5, 1, 0, 0, 0, 9, 0, 2, 0xFF, 4, 6, 0, 1, 1, 0x2C, 1, 2, 7, 1, 0, 0, 0, 7, 0, 2, 0x42, 0x6F, 0, 0, 100, 0, 200, 3),
                Seed(-67, 5, 1, 0, 1, 0, 0, 0, 9, 2),
                Seed(-73, 5, 0, 5, 0, 0, 0, 2, 1, 2),
                // The map effects and poses: a flying item sent on, a departure, an action and a
                // pose, the icon grid, a companion record worn.
                Seed(89, 0, 1, 0, 0, 0, 4, 0, 0, 0, 7),
                Seed(53, 3, 0, 0, 0, 7),
                Seed(57, 3, 0, 0, 0, 7, 105),
                Seed(57, 3, 0, 0, 0, 7, 2),
                Seed(60, 3, 3, 4, 0xFF, 7),
                Seed(-48, 0, 0, 0, 0, 7, 0, 63),
            };
        }
    }
}
