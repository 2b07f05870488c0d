using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The dice table's handler behind the area message handler (kind 22): the game start, the
    // seats' bets (six signed bytes per seat), the dice, the moves and the payouts. A message for
    // another map or zone is ignored. It has no guard of its own: the area message handler's
    // covers it (a seat, square or die number outside its array is the runtime's index error,
    // which drops that message).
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
                sbyte[] row = area.seatBets[seat];
                for (int i = 0; i < ListArea.Squares; i++)
                    row[i] = r.ReadByte();
                area.ApplySeatBets(seat);
                break;
            }
            case 37:
            {
                sbyte[] values = new sbyte[3];
                for (int i = 0; i < 3; i++)
                    values[i] = r.ReadByte();
                area.ApplyDice(values);
                AreaBase.ShowWaitCommand();
                break;
            }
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
                    rows[m] = new sbyte[ListArea.Squares];
                    for (int i = 0; i < ListArea.Squares; i++)
                        rows[m][i] = r.ReadByte();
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
