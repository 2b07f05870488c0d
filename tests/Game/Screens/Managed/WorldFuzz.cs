using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // Fuzz target of what server messages place in the world (mirel-managed-fuzz WorldFuzz): the
    // input's first byte chooses the installed second-level handler (as the dispatcher target's
    // second byte does), then up to eight messages follow, each a command byte, a length byte and
    // that many body bytes, handed to the dispatcher over a 40 x 30 map; then
    // the world updates and paints three frames on a recording surface. Neither the dispatch,
    // the update nor the painting may raise or hang, whatever the messages placed where.
    public static class WorldFuzz
    {
        static readonly string[] handlers = {
            "", "DataRecordHandler", "AreaMessageHandler", "GameScreenMessageHandler", "ItemMessageHandler", "ScreenAltMessageHandler",
        };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            DispatchProbe.Reset();
            DispatchProbe.Install(handlers[(input[0] & 0xFF) % handlers.Length]);
            MapLiveProbe.Setup(40, 30);
            int at = 1, messages = 0, signature = 0;
            while (at + 2 <= input.Length && messages < 8)
            {
                int length = Math.Min(input[at + 1] & 0xFF, input.Length - at - 2);
                sbyte[] body = new sbyte[length];
                Array.Copy(input, at + 2, body, 0, length);
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage(input[at], body));
                signature = signature * 31 + (input[at] & 0xFF);
                at += 2 + length;
                messages++;
            }
            DrawSurface surface = MapLiveProbe.Surface;
            for (int frame = 0; frame < 3; frame++)
            {
                GameController.World.Update();
                GameController.World.PaintMap(surface);
                GameController.World.PaintForegroundEffects(surface);
                GameController.World.PaintSelectionMarker(surface);
            }
            if (GameSettings.Player == null)
                throw new Exception("The player character is gone after the messages");
            return signature & 0x3FF;
        }

        static sbyte[] Message(int command, params int[] body)
        {
            sbyte[] message = new sbyte[body.Length + 2];
            message[0] = (sbyte)command;
            message[1] = (sbyte)body.Length;
            for (int i = 0; i < body.Length; i++)
                message[i + 2] = (sbyte)body[i];
            return message;
        }

        static sbyte[] Join(int handler, params sbyte[][] messages)
        {
            int length = 1;
            foreach (sbyte[] m in messages)
                length += m.Length;
            sbyte[] joined = new sbyte[length];
            joined[0] = (sbyte)handler;
            int at = 1;
            foreach (sbyte[] m in messages)
            {
                Array.Copy(m, 0, joined, at, m.Length);
                at += m.Length;
            }
            return joined;
        }

        // The map entry with its characters (the dispatcher fuzz target's, and one with other
        // positions), a character joining and moving, a departure, an action and a flying item.
        public static sbyte[][] Seeds()
        {
            sbyte[] entry = Message(50, 1, 2, 0, 30, 0, 40, 1, 0, 0, 0, 7, 0, 2, 0x42, 0x6F, 1, 0, 33, 0, 100, 0, 200, 3, 0, 30, 0, 12, 1, 1, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5);
            sbyte[] farEntry = Message(50, 1, 2, 0, 30, 0, 40, 1, 0, 0, 0, 7, 0, 2, 0x42, 0x6F, 1, 0, 33, 0, 100, 0x4E, 0x20, 3, 0, 30, 0, 12, 1, 1, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5);
            sbyte[] join = Message(51, 0, 0, 0, 8, 0, 2, 0x43, 0x79, 1, 0, 33, 0, 60, 0, 90, 2, 30, 0, 12);
            sbyte[] move = Message(54, 0, 0, 0, 8, 0, 120, 0, 80, 1);
            sbyte[] leave = Message(53, 0, 0, 0, 7);
            return new sbyte[][] {
                Join(4, entry),
                Join(4, farEntry),
                Join(3, farEntry),
                Join(4, entry, join, move),
                Join(4, farEntry, join, move, leave),
                Join(3, entry, Message(57, 0, 0, 0, 7, 105), Message(89, 0, 1, 0, 0, 0, 4, 0, 0, 0, 7)),
            };
        }
    }
}
