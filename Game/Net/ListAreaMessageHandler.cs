using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The dice table's handler behind the area message handler (kind 22): the game start, the
    // seats' bets (six signed bytes per seat), the dice, the moves and the payouts. A message for
    // another map or zone is ignored. It has no guard of its own: the area message handler's
    // covers it (a seat, square or die number outside its array is the runtime's index error,
    // which drops that message).
    public class ListAreaMessageHandler : ZoneAreaHandler
    {
        static ListAreaMessageHandler shared;

        public static void Attach()
        {
            if (shared == null)
                shared = new ListAreaMessageHandler();
            AttachArea(5, 2, 3, 1, ListArea.GetInstance, shared);
        }

        protected override void HandleInZone(sbyte command, ByteReader r)
        {
            ListArea area = ListArea.GetInstance();
            switch (command)
            {
            case 20:
                area.gameSeconds = r.ReadByte();
                area.StartGame(area.gameSeconds);
                break;
            case 21:
            {
                sbyte seat = r.ReadByte();
                if (seat == -1)
                {
                    area.SetBetCommands();
                    area.locked = false;
                    break;
                }
                ReadRow(r, area.seatBets[seat]);
                area.ApplySeatBets(seat);
                break;
            }
            case 37:
                area.ApplyDice(ReadRow(r, 3));
                AreaBase.ShowWaitCommand();
                break;
            case 100:
                area.GrantMove(r.ReadByte());
                break;
            case 60:
            {
                sbyte from = r.ReadByte();
                sbyte to = r.ReadByte();
                area.AddPayoutFlight(from, to, r.ReadInt());
                break;
            }
            case 62:
            {
                sbyte seconds = r.ReadByte();
                // Every row is read before any changes: more members than seat rows is the
                // runtime's index error with the table as it was.
                int members = AreaBase.Members.Count();
                sbyte[][] rows = new sbyte[members][];
                for (int m = 0; m < members; m++)
                {
                    area.seatBets[m].GetType();
                    rows[m] = ReadRow(r, ListArea.Squares);
                }
                area.gameSeconds = seconds;
                for (int m = 0; m < members; m++)
                    System.Array.Copy(rows[m], area.seatBets[m], ListArea.Squares);
                area.ApplyAllBets();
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
                    area.seatBets[seat][to] = count;
                    area.MoveSeatBet(seat, from, to);
                }
                break;
            }
            case 51:
            {
                int[] values = new int[AreaBase.Members.Count()];
                for (int i = 0; i < values.Length; i++)
                    values[i] = r.ReadInt();
                area.ApplyPayouts(values);
                break;
            }
            }
        }
    }
}
