using System;
using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Fuzz target of the map record (mirel-managed-fuzz MapRecordFuzz): byte 0 the map height
    // (low 4 bits) and the connection (bit 4), byte 1 the map number, byte 2 the previous map id,
    // the rest the record. No exception may leave ParseMap and none may happen inside its
    // derivation; both layers must have width x height cells, a map too wide for
    // the 16-bit width is refused like one of height 0.
    public static class MapRecordFuzz
    {
        sealed class FixedTransport : INetTransport
        {
            readonly bool connected;
            public FixedTransport(bool connected) { this.connected = connected; }
            public bool IsConnected() { return connected; }
            public void SetListener(NetListener listener) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message) { }
            public void Disconnect() { }
        }

        public static int Run(sbyte[] input)
        {
            if (input.Length < 3)
                return 0;
            int height = input[0] & 15;
            int n = input[1] & 0xFF;
            sbyte[] record = new sbyte[input.Length - 3];
            Array.Copy(input, 3, record, 0, record.Length);
            World.transport = new FixedTransport((input[0] & 16) != 0);
            World.mapHeight = (short)height;
            World.mapWidth = 0;
            World.tileCodes = null;
            World.cellGraphics = null;
            World.mapId = input[2];
            World.customMapId = -1;
            World.decorations.Clear();
            ArrivalVehicle.busy = 0;
            int failures = World.derivationFailures;
            try
            {
                new World().ParseMap(new DataStream(record), n, true);
            }
            finally
            {
                World.transport = null;
            }
            if (World.derivationFailures != failures)
                throw new Exception("The derivation failed inside ParseMap");
            if (height == 0 || record.Length / height > short.MaxValue)
            {
                if (World.tileCodes != null)
                    throw new Exception("A record for a map of height 0, or too wide, was derived");
                return 1;
            }
            int cells = World.mapWidth * height;
            if (World.mapWidth != record.Length / height || World.tileCodes.Length != cells || World.cellGraphics.Length != cells)
                throw new Exception("Width " + World.mapWidth + " and layers of " + World.tileCodes.Length + " and " + World.cellGraphics.Length + " cells for a record of " + record.Length + " bytes");
            return 2 + Math.Min(World.decorations.Count(), 60);
        }

        // Records of every special graphic in a few shapes and heights.
        public static sbyte[][] Seeds()
        {
            List<sbyte[]> seeds = new List<sbyte[]>();
            int[] heights = { 8, 1, 3 };
            for (int s = 0; s < heights.Length; s++)
            {
                List<sbyte> bytes = new List<sbyte>();
                bytes.Add((sbyte)(heights[s] | 16));
                bytes.Add((sbyte)(s == 0 ? 26 : 18));
                bytes.Add((sbyte)(s == 1 ? 24 : -1));
                for (int g = 0; g < 200; g++)
                {
                    bytes.Add((sbyte)g);
                    if (g % 3 == 0)
                        bytes.Add((sbyte)g);
                }
                seeds.Add(bytes.ToArray());
            }
            seeds.Add(new sbyte[] { 1, 1, -1, -123 });
            seeds.Add(new sbyte[] { 8, 1, -1, 1, 2, 3 });
            return seeds.ToArray();
        }
    }
}
