using System;
using Game.Areas;

namespace GameTests
{
    // Fuzz target of the room's stored tile set record (mirel-managed-fuzz RoomRecordFuzz): any
    // bytes read as the record never raise; a record is refused exactly when it is not longer
    // than its 4-byte header, and an accepted one gives back the header's fields and the rest of
    // the bytes as its image, which rebuild the same record.
    public static class RoomRecordFuzz
    {
        public static int Run(sbyte[] input)
        {
            GameScreenAlt.TileSetRecord record = GameScreenAlt.ParseTileSetRecord(input);
            if (record == null)
            {
                if (input.Length > GameScreenAlt.TileSetHeaderLength)
                    throw new Exception("A record of " + input.Length + " bytes was refused");
                return 0;
            }
            if (input.Length <= GameScreenAlt.TileSetHeaderLength)
                throw new Exception("A record of " + input.Length + " bytes was accepted");
            sbyte[] image = new sbyte[record.image.Length];
            for (int i = 0; i < image.Length; i++)
                image[i] = (sbyte)record.image[i];
            sbyte[] again = GameScreenAlt.BuildTileSetRecord(record.id, record.threshold, image);
            if (again.Length != input.Length)
                throw new Exception("The record rebuilds to " + again.Length + " bytes, not " + input.Length);
            for (int i = 0; i < again.Length; i++)
            {
                if (again[i] != input[i])
                    throw new Exception("The rebuilt record differs at byte " + i);
            }
            return 1 + (record.id < 0 ? 2 : 0) + (record.threshold < 0 ? 4 : 0);
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                new sbyte[0],
                new sbyte[] { 0, 1, 0, 2 },
                new sbyte[] { 0, 1, 0, 2, -119, 80, 78, 71 },
                new sbyte[] { -1, -1, -128, 0, 1 },
                new sbyte[] { 0, 7 },
            };
        }
    }
}
