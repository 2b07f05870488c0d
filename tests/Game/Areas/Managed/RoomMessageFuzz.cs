using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // Fuzz target of the room handler's readers (mirel-managed-fuzz RoomMessageFuzz): the
    // input's first byte chooses the room's entry (-65) or its tile set (-73), the rest is the
    // body, handed to the room message handler over a room of 2 x 2 cells. Nothing may escape
    // the handler; afterwards the grid is whole (width above 0, codes and paints of width x
    // height cells), so that a refused body left the room as it was.
    public static class RoomMessageFuzz
    {
        static readonly sbyte[] commands = { -65, -73 };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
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
            };
        }
    }
}
