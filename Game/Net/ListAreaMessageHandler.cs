using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The list area's handler behind the area message handler (kind 22): seat rows of six signed
    // bytes, the current byte and the list area's receivers. A message for another map or zone
    // is ignored. It has no guard of its own: the area message handler's covers it.
    public class ListAreaMessageHandler : ISubHandler
    {
        static ListAreaMessageHandler shared;

        public static void Attach()
        {
            if (shared == null)
                shared = new ListAreaMessageHandler();
            AreaBase.TableMode = 5;
            TableListScreen.AreaKind = 2;
            int text = OverlayScreen.IsActive || GameController.ClientMode == 0 ? 3 : 1;
            AreaTextScreen.SelectText(text, ListArea.GetInstance());
            AreaMessageHandler.SecondLevel = shared;
        }

        public void Handle(NetMessage message)
        {
            ByteReader r = message.GetReader();
            sbyte map = r.ReadByte();
            sbyte zone = r.ReadByte();
            if (!AreaBase.IsCurrentZone(map, zone))
                return;
            ListArea area = ListArea.GetInstance();
            switch (message.Command)
            {
            case 20:
            {
                sbyte value = r.ReadByte();
                area.currentByte = value;
                area.OnCmd20(map, zone, value);
                break;
            }
            case 21:
            {
                sbyte seat = r.ReadByte();
                if (seat == -1)
                {
                    area.ClearSeats();
                    area.waiting = false;
                    break;
                }
                sbyte[] row = area.seatTable[seat];
                for (int i = 0; i < ListArea.SeatValues; i++)
                    row[i] = r.ReadByte();
                area.OnSeatUpdated(seat);
                break;
            }
            case 37:
            {
                sbyte[] values = new sbyte[3];
                for (int i = 0; i < 3; i++)
                    values[i] = r.ReadByte();
                area.OnCmd37(values);
                area.Refresh();
                break;
            }
            case 100:
                area.OnCmd100(r.ReadByte());
                break;
            case 60:
            {
                sbyte a = r.ReadByte();
                sbyte b = r.ReadByte();
                area.OnCmd60(a, b, r.ReadInt());
                break;
            }
            case 62:
            {
                sbyte value = r.ReadByte();
                area.currentByte = value;
                for (int m = 0; m < AreaBase.Members.Count(); m++)
                {
                    sbyte[] row = area.seatTable[m];
                    for (int i = 0; i < ListArea.SeatValues; i++)
                        row[i] = r.ReadByte();
                }
                area.OnCmd62(value);
                break;
            }
            case 65:
            {
                sbyte seat = r.ReadByte();
                sbyte from = r.ReadByte();
                sbyte to = r.ReadByte();
                sbyte count = r.ReadByte();
                if (from != to && count > 0)
                {
                    area.seatTable[seat][to] = count;
                    area.OnCmd65(seat, from);
                }
                break;
            }
            case 51:
            {
                int[] values = new int[AreaBase.Members.Count()];
                for (int i = 0; i < values.Length; i++)
                    values[i] = r.ReadInt();
                area.OnCmd51(values);
                break;
            }
            }
        }
    }
}
