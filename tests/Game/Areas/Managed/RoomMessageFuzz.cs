using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Fuzz target of the room handler's readers (mirel-managed-fuzz RoomMessageFuzz): the
    // input's first byte chooses the room's entry (-65) or its tile set (-73), the rest is the
    // body, handed to the room message handler over a room of 2 x 2 cells. Nothing may escape
    // the handler; afterwards the grid is whole (width above 0, codes and paints of width x
    // height cells), so that a refused body left the room as it was. A third choice hands the
    // body to the message dispatcher as the transfer lists (-87) and then a successful transfer
    // answer (-89) for the row its second byte names: the answer moves at most that one entry
    // between the lists and loses none.
    public static class RoomMessageFuzz
    {
        static readonly sbyte[] commands = { -65, -73, -87 };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            if (commands[(input[0] & 0xFF) % commands.Length] == -87)
                return RunTransfer(input);
            // No host audio source here: the room's music stays off.
            ScriptHost.NewerDevice = false;
            World.mapWidth = 2;
            World.mapHeight = 2;
            World.cellGraphics = new short[] { 5, 5, 1, 1 };
            World.tileCodes = new sbyte[] { 88, 88, 80, 80 };
            ScreenAltMessageHandler.Install();
            sbyte command = commands[(input[0] & 0xFF) % commands.Length];
            sbyte[] body = new sbyte[input.Length - 1];
            Array.Copy(input, 1, body, 0, body.Length);
            MessageDispatcher.GetInstance().SubHandler.Handle(new NetMessage(command, body));
            int cells = World.mapWidth * World.mapHeight;
            if (World.mapWidth <= 0 || World.tileCodes == null || World.cellGraphics == null
                || World.tileCodes.Length != cells || World.cellGraphics.Length != cells)
                throw new Exception("Command " + command + " left a grid of width " + World.mapWidth + " and "
                    + (World.tileCodes == null ? 0 : World.tileCodes.Length) + " codes");
            return (command == -65 ? 0 : 64) + Math.Min(cells, 63);
        }

        static int RunTransfer(sbyte[] input)
        {
            ScriptHost.NewerDevice = false;
            GameScreenAlt room = GameScreenAlt.GetInstance();
            room.firstTransferList = room.secondTransferList = null;
            ScreenBase before = GameController.CurrentScreen;
            GameController.CurrentScreen = room;
            sbyte[] body = new sbyte[Math.Max(input.Length - 2, 0)];
            if (body.Length > 0)
                Array.Copy(input, 2, body, 0, body.Length);
            MessageDispatcher dispatcher = MessageDispatcher.GetInstance();
            dispatcher.HandleMessage(new NetMessage(-87, body));
            int total = Count(room.firstTransferList) + Count(room.secondTransferList);
            TextListScreen.tab = input.Length > 1 ? input[1] & 1 : 0;
            TextListScreen.selected = input.Length > 1 ? (input[1] & 0xFF) >> 1 : 0;
            dispatcher.HandleMessage(new NetMessage(-89, new sbyte[] { 1, 0, 0 }));
            int after = Count(room.firstTransferList) + Count(room.secondTransferList);
            if (TextListScreen.Instance != null)
                TextListScreen.Instance.compact = false;
            GameController.CurrentScreen = before;
            GameController.HideMessageBox();
            if (after != total)
                throw new Exception("The transfer answer left " + after + " of " + total + " entries");
            return 128 + Math.Min(total, 63);
        }

        static int Count(ObjectList list) { return list == null ? 0 : list.Count(); }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                // -65: kind 1, owner 9, four cells, width 2, no items, no characters.
                new sbyte[] { 0, 1, 0, 0, 0, 9, 0, 4, 1, 1, 0, 0, 2, 0, 0, 0 },
                // -65: three cells of width 2.
                new sbyte[] { 0, 1, 0, 0, 0, 9, 0, 3, 1, 1, 0, 2, 0, 0, 0 },
                // -65: width 0.
                new sbyte[] { 0, 1, 0, 0, 0, 9, 0, 2, 1, 1, 0, 0, 0, 0 },
                // -73: threshold 3, four bytes that are no image.
                new sbyte[] { 1, 0, 3, 0, 0, 0, 4, 1, 2, 3, 4 },
                new sbyte[] { 1 },
                // -87: two entries, then none; the answer for row 1 of page 0.
                new sbyte[] { 2, 2, 0, 2, 0, 10, 1, 0, 1, 65, 0, 11, 2, 0, 0, 0, 0, 0, 5, 3, 0, 0 },
                // -87: no entries, then one; the answer for row 0 of page 1.
                new sbyte[] { 2, 1, 0, 0, 0, 0, 0, 5, 3, 0, 1, 0, 20, 4, 0, 1, 66 },
                // -87 cut short in its first entry.
                new sbyte[] { 2, 0, 0, 3, 0, 10 },
            };
        }
    }
}
