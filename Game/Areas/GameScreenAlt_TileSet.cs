using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room's tile set: id and tile image, kept in local storage as one record (big-endian:
    // 2 bytes tile set id, 2 bytes wall threshold, then the encoded image as received). The
    // record is written whole by one store call, so it is replaced only by a whole new one.
    public class RoomTileSet
    {
        public short id;
        public GameImage image;
    }

    public partial class GameScreenAlt
    {
        public const string TileSetRecordKey = "RoomTileSet";
        public const int TileSetHeaderLength = 4;

        // A parsed stored record; null fields never reach the screen.
        public sealed class TileSetRecord
        {
            public short id;
            public short threshold;
            public byte[] image;
        }

        // The record's fields, or null (with one log line) when it is shorter than its header or
        // carries no image.
        public static TileSetRecord ParseTileSetRecord(sbyte[] record)
        {
            if (record == null)
                return null;
            if (record.Length <= TileSetHeaderLength)
            {
                Debug.LogError("The stored tile set record has " + record.Length + " bytes, fewer than its header and an image; it is requested again");
                return null;
            }
            TileSetRecord parsed = new TileSetRecord();
            parsed.id = (short)(((record[0] & 0xFF) << 8) | (record[1] & 0xFF));
            parsed.threshold = (short)(((record[2] & 0xFF) << 8) | (record[3] & 0xFF));
            parsed.image = new byte[record.Length - TileSetHeaderLength];
            for (int i = 0; i < parsed.image.Length; i++)
                parsed.image[i] = (byte)record[TileSetHeaderLength + i];
            return parsed;
        }

        public static sbyte[] BuildTileSetRecord(short id, short threshold, sbyte[] image)
        {
            sbyte[] record = new sbyte[TileSetHeaderLength + image.Length];
            record[0] = (sbyte)(id >> 8);
            record[1] = (sbyte)id;
            record[2] = (sbyte)(threshold >> 8);
            record[3] = (sbyte)threshold;
            Array.Copy(image, 0, record, TileSetHeaderLength, image.Length);
            return record;
        }

        // The image, or null when the bytes are no PNG or JPEG file or decode to less than one
        // tile frame (the engine stands a small placeholder in for a file it cannot decode, so
        // its answer alone does not tell).
        public static GameImage DecodeTileImage(byte[] bytes)
        {
            bool png = bytes != null && bytes.Length >= 8 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47;
            bool jpeg = bytes != null && bytes.Length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
            if (!png && !jpeg)
                return null;
            GameImage image = ScreenMath.ImageFromBytes(bytes);
            int frame = Cell * Math.Max(Scale, 1);
            if (image == null || image.width < frame || image.height < frame)
                return null;
            return image;
        }

        // True at once while a tile set is held, whatever its id; else the stored one is taken
        // (true when it has that id); in every other case -73 is sent and the result is false.
        public bool EnsureTileSet(short id)
        {
            if (tileSet != null)
                return true;
            if (LoadStoredTileSet() && tileSet.id == id)
                return true;
            if (tileSet == null)
                tileSet = new RoomTileSet();
            tileSet.id = id;
            MapRequests.GetInstance().SendCmdM73();
            return false;
        }

        // The stored record becomes the held tile set; false without a usable record (none,
        // too short, an image that does not decode: logged, the held tile set unchanged).
        public bool LoadStoredTileSet()
        {
            TileSetRecord record = ParseTileSetRecord(LocalStore.Load(TileSetRecordKey));
            if (record == null)
                return false;
            GameImage image = DecodeTileImage(record.image);
            if (image == null)
            {
                Debug.LogError("The stored tile set " + record.id + " does not decode; it is requested again");
                return false;
            }
            tileSet = new RoomTileSet();
            tileSet.id = record.id;
            tileSet.image = image;
            WallThreshold = record.threshold;
            return true;
        }

        // Reply -73: the tile image and threshold of the tile set asked for. An image that does
        // not decode changes nothing (one log line): no threshold, no record, the room still
        // pending.
        public void OnTileSetReceived(sbyte[] bytes, short threshold)
        {
            GameImage image = DecodeTileImage(bytes == null ? null : ByteConvert.ToUnsignedBytes(bytes));
            if (image == null)
            {
                Debug.LogError("The tile set of " + (bytes == null ? 0 : bytes.Length) + " bytes does not decode; it is not kept");
                return;
            }
            if (tileSet == null)
                tileSet = new RoomTileSet();
            WallThreshold = threshold;
            tileSet.image = image;
            LocalStore.Save(TileSetRecordKey, BuildTileSetRecord(tileSet.id, threshold, bytes));
            SendPendingRoom();
        }

        // The room asked for before the tile set, or the message box closed when there is none.
        void SendPendingRoom()
        {
            if (GameScreen.PendingRoomOwner == -1)
            {
                GameController.HideMessageBox();
                return;
            }
            MapRequests.GetInstance().SendCmdM65(GameScreen.PendingRoomOwner);
            GameScreen.PendingRoomOwner = -1;
        }

        // Reply -67: mode 0 the local player's house and tile set (then the pending room);
        // otherwise the house numbers of the known players, then the owners list.
        public void OnHouseInfo(sbyte mode, sbyte house, short tileSetId, ObjectList owners)
        {
            if (mode != 0)
            {
                ObjectList known = ScrollListScreen.ownList;
                if (owners != null && known != null)
                {
                    for (int i = 0; i < owners.Count(); i++)
                    {
                        GameCharacter entry = owners.Get(i) as GameCharacter;
                        for (int j = 0; entry != null && j < known.Count(); j++)
                        {
                            GameCharacter player = known.Get(j) as GameCharacter;
                            if (player != null && player.id == entry.id)
                                player.areaSlot = entry.areaSlot;
                        }
                    }
                }
                GameController.HideMessageBox();
                ShowHouseOwners();
                return;
            }
            if (GameSettings.Player != null)
                GameSettings.Player.areaSlot = house;
            GameScreen.GetInstance().Show();
            if (!EnsureTileSet(tileSetId))
            {
                GameController.RoomWaitFlag = 1;
                return;
            }
            if (GameScreen.PendingRoomOwner == -1)
            {
                GameController.RoomWaitFlag = 1;
                GameController.HideMessageBox();
                return;
            }
            MapRequests.GetInstance().SendCmdM65(GameScreen.PendingRoomOwner);
            GameScreen.PendingRoomOwner = -1;
        }
    }
}

namespace Game.Screens
{
    public partial class GameScreen
    {
        // The owner whose room is asked for (-65) once the tile set is there; -1 none.
        public static int PendingRoomOwner = -1;
    }
}
