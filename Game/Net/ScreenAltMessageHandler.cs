using System;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The second-level handler of the alternative map screen (installed by state 11 and by the
    // map entry on map 21): its markers, records, characters and the entry into the map (-65,
    // which hands the following messages to the main map's handler). Every other command is
    // ignored. One message is handled inside one guard: a failure is logged and the rest of
    // that message dropped.
    public class ScreenAltMessageHandler : GuardedSubHandler
    {
        static readonly ScreenAltMessageHandler shared;

        static ScreenAltMessageHandler()
        {
            shared = new ScreenAltMessageHandler();
        }

        public static void Install()
        {
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            switch (message.Command)
            {
            case -75:
                KeyboardInput.Open(NetTexts.RenamePlaceholder, KeyboardInput.ModePlain, "", new RenameReplyAction(r.ReadInt()));
                break;
            case -74:
            {
                MapMarker marker = new MapMarker();
                marker.visible = true;
                marker.entryId = r.ReadShort();
                marker.x = marker.targetX = r.ReadByte() * World.tileSize;
                marker.y = marker.targetY = r.ReadByte() * World.tileSize;
                GameScreenAlt.GetInstance().OnItemAdded(marker);
                break;
            }
            case -73:
            {
                short a = r.ReadShort();
                int n = r.ReadInt();
                if (n < 0 || n > r.Available())
                    throw new FormatException("A block of " + n + " bytes where the body holds " + Math.Max(r.Available(), 0));
                sbyte[] bytes = new sbyte[n];
                r.ReadInto(bytes);
                GameScreenAlt.GetInstance().OnTileSetReceived(bytes, a);
                break;
            }
            case -67:
                ReadAltCharacters(r);
                break;
            case -66:
            {
                short id = r.ReadShort();
                int tileX = r.ReadByte();
                GameScreenAlt.GetInstance().OnItemRemoved(tileX, r.ReadByte(), id);
                break;
            }
            case -65:
                ReadAltMapEntry(message);
                break;
            case -46:
            {
                short a = r.ReadShort();
                GameScreenAlt.GetInstance().OnPaintAnswer(a, r.ReadString());
                break;
            }
            case -43:
            {
                int n = Math.Max((int)r.ReadShort(), 0);
                if (n > r.Available())
                    throw new FormatException(n + " paints where the body holds " + Math.Max(r.Available(), 0) + " bytes");
                NamedValuePair[] records = new NamedValuePair[n];
                for (int i = 0; i < n; i++)
                {
                    NamedValuePair record = new NamedValuePair();
                    record.name = r.ReadString();
                    record.first = r.ReadInt();
                    record.second = r.ReadInt();
                    records[i] = record;
                }
                GameScreenAlt.GetInstance().OnPaintTable(records);
                break;
            }
            case 51:
                GameScreenMessageHandler.ReadCharacterJoin(message);
                break;
            case 54:
            case 76:
                MessageDispatcher.ReadMoveNotice(message);
                break;
            case 55:
            case 77:
                MessageDispatcher.ReadLeaveNotice(message);
                break;
            }
        }

        // -67: with b = 0 two values and no list; otherwise a list of characters by identifier
        // and area slot.
        static void ReadAltCharacters(ByteReader r)
        {
            sbyte b = r.ReadByte();
            short c = 0;
            sbyte d = -1;
            ObjectList list = null;
            if (b == 0)
            {
                c = r.ReadShort();
                d = r.ReadByte();
            }
            else
            {
                list = new ObjectList();
                int n = Math.Max((int)r.ReadShort(), 0);
                for (int i = 0; i < n; i++)
                {
                    GameCharacter character = new GameCharacter();
                    character.id = r.ReadInt();
                    character.areaSlot = r.ReadByte();
                    list.Add(character);
                }
            }
            GameScreenAlt.GetInstance().OnHouseInfo(b, d, c, list);
        }

        // -65: the map's values and markers, then its characters; the main map's handler takes
        // the following messages before the screen is told. The cell bytes and the row width
        // are taken unsigned (picture numbers 0 to 255, a width up to 255), where a signed read
        // would turn the pictures from 128 on and a wide room into negative numbers.
        static void ReadAltMapEntry(NetMessage message)
        {
            ByteReader r = message.GetReader();
            sbyte b = r.ReadByte();
            int id = r.ReadInt();
            int cells = Math.Max((int)r.ReadShort(), 0);
            if (cells > r.Available())
                throw new FormatException(cells + " room cells where the body holds " + Math.Max(r.Available(), 0) + " bytes");
            short[] values = new short[cells];
            for (int i = 0; i < values.Length; i++)
                values[i] = (short)(r.ReadByte() & 0xFF);
            sbyte m = r.ReadByte();
            ObjectList markers = new ObjectList();
            int k = Math.Max((int)r.ReadShort(), 0);
            for (int i = 0; i < k; i++)
            {
                MapMarker marker = new MapMarker();
                marker.visible = true;
                marker.entryId = r.ReadShort();
                marker.x = marker.targetX = r.ReadByte() * World.tileSize;
                marker.y = marker.targetY = r.ReadByte() * World.tileSize;
                marker.transform = r.ReadByte();
                markers.Add(marker);
            }
            ObjectList characters = MessageDispatcher.GetInstance().ParseCharacterList(message);
            GameScreenMessageHandler.Install();
            GameScreenAlt.GetInstance().Enter(b, id, values, m & 0xFF, markers, characters);
        }
    }
}
