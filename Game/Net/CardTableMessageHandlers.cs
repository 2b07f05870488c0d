using System;
using System.Threading;
using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The two card tables' handlers behind the area message handler (kinds 7 and 3), four seats
    // each. A message starts with the map and zone bytes and is ignored, unread, for another area;
    // the rest is read inside one guard: a failure is logged and the rest of that message
    // dropped, the handler stays installed.
    public abstract class CardTableHandler : ZoneAreaHandler
    {
        public const int Seats = 4;

        protected override void HandleInZone(sbyte command, ByteReader r)
        {
            try
            {
                HandleTable(command, r);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        protected abstract void HandleTable(sbyte command, ByteReader r);

        // The table's attach: mode 4, the card tables' area kind (so the join loads the card
        // pictures), the family flag, the area title the lobby shows when the names have it, the
        // table as the current area and this handler behind the area handler.
        protected static void AttachTable(AreaBase table, int nameIndex, ISubHandler handler)
        {
            AreaBase.TableMode = 4;
            TableListScreen.AreaKind = 1;
            AreaBase.TableFamilyFlag = 1;
            if (nameIndex < AreaTexts.TableNames.Length)
                AreaTextScreen.TitleText = AreaTexts.TableNames[nameIndex];
            AreaMessageHandler.CurrentArea = table;
            AreaMessageHandler.SecondLevel = handler;
        }

        protected static ObjectList ReadCards(ByteReader r, int count)
        {
            ObjectList cards = new ObjectList();
            for (int i = 0; i < count; i++)
                cards.Add(new PlayingCard(r.ReadByte()));
            return cards;
        }

        protected static int[] ReadInts(ByteReader r, int count)
        {
            int[] values = new int[count];
            for (int i = 0; i < count; i++)
                values[i] = r.ReadInt();
            return values;
        }

        protected static sbyte[][] Table(int rows, int columns)
        {
            sbyte[][] table = new sbyte[rows][];
            for (int p = 0; p < rows; p++)
            {
                table[p] = new sbyte[columns];
                for (int k = 0; k < columns; k++)
                    table[p][k] = -1;
            }
            return table;
        }
    }

    // The first card table (MainArea).
    public class MainAreaMessageHandler : CardTableHandler
    {
        public const int DealCards = 9;
        public const int HandSize = 11;
        public const int PlayedValues = 12;

        static readonly MainAreaMessageHandler shared = new MainAreaMessageHandler();

        public static void Attach()
        {
            AttachTable(MainArea.GetInstance(), 1, shared);
        }

        protected override void HandleTable(sbyte command, ByteReader r)
        {
            MainArea area = MainArea.GetInstance();
            switch (command)
            {
            case 20:
            {
                sbyte seat = r.ReadByte();
                ObjectList cards = ReadCards(r, DealCards);
                int a = r.ReadInt();
                int b = r.ReadInt();
                GameController.HideMessageBox();
                AreaMessageHandler.CurrentArea.ClearObjectMarks();
                area.OnCmd20(seat, cards, a, b);
                break;
            }
            case 21:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                sbyte c = r.ReadByte();
                sbyte d = c != -1 ? r.ReadByte() : (sbyte)0;
                GameController.HideMessageBox();
                area.OnCmd21(a, b, c, d);
                break;
            }
            case 49:
            {
                int a = r.ReadInt();
                area.OnCmd49(a, r.ReadInt());
                break;
            }
            case 51:
            {
                int[] first = ReadInts(r, Seats);
                int[] second = ReadInts(r, Seats);
                sbyte[][] hands = ReadHands(r);
                GameController.HideMessageBox();
                area.OnDeal(second, hands, first);
                break;
            }
            case 62:
                ReadTableState(r, area);
                break;
            case 63:
            {
                sbyte b = r.ReadByte();
                GameController.HideMessageBox();
                area.OnCmd63(b);
                break;
            }
            case 64:
            {
                int a = r.ReadInt();
                bool f = r.ReadBool();
                sbyte b = f ? r.ReadByte() : (sbyte)0;
                sbyte c = r.ReadByte();
                GameController.HideMessageBox();
                area.OnCmd64(f, b, a, c);
                break;
            }
            case 65:
            {
                int a = r.ReadInt();
                bool f1 = r.ReadBool();
                bool f2 = r.ReadBool();
                int[] four = f1 ? ReadInts(r, 4) : new int[4];
                sbyte[] twelve = new sbyte[PlayedValues];
                for (int i = 0; i < PlayedValues; i++)
                    twelve[i] = -1;
                // A thirteenth value is outside the array: the message fails and is dropped.
                for (int i = 0; r.Available() > 0; i++)
                    twelve[i] = r.ReadByte();
                GameController.HideMessageBox();
                area.OnCmd65(f1, twelve, f2, four, a);
                break;
            }
            case 67:
            {
                bool f = r.ReadBool();
                sbyte b = f ? r.ReadByte() : (sbyte)0;
                GameController.HideMessageBox();
                area.OnCmd67(f, b);
                break;
            }
            case 68:
            {
                sbyte b = r.ReadByte();
                GameController.HideMessageBox();
                area.OnCmd68(b);
                break;
            }
            case 69:
            {
                int a = r.ReadInt();
                area.OnCmd69(a, ReadInts(r, 4));
                break;
            }
            case 70:
                area.OnCmd70(r.ReadInt());
                break;
            }
        }

        // The rest of the body: a seat's cards, -1 before the next seat (further -1 values keep
        // the last seat and only reset the position); a seat with more than eleven cards fails
        // the message.
        static sbyte[][] ReadHands(ByteReader r)
        {
            sbyte[][] hands = Table(Seats, HandSize);
            int p = 0;
            int k = 0;
            while (r.Available() > 0)
            {
                sbyte v = r.ReadByte();
                if (v == -1)
                {
                    if (p < Seats - 1)
                        p++;
                    k = 0;
                }
                else
                {
                    if (k == HandSize)
                        throw new ArgumentOutOfRangeException("cards", k + 1, "more than eleven remaining cards");
                    hands[p][k++] = v;
                }
            }
            return hands;
        }

        // Up to three values a seat (-2 or -1 ends the row), then four values a seat to the end
        // of the body (-1 before the next seat; for the last seat a -1 is a value).
        static void ReadTableState(ByteReader r, MainArea area)
        {
            sbyte a = r.ReadByte();
            int b = r.ReadInt();
            int c = r.ReadInt();
            int d = r.ReadInt();
            sbyte[][] threes = Table(Seats, 3);
            sbyte[][] fours = Table(Seats, 4);
            for (int p = 0; p < Seats; p++)
                for (int j = 0; j < 3; j++)
                {
                    sbyte v = r.ReadByte();
                    if (v == -2 || v == -1)
                        break;
                    threes[p][j] = v;
                }
            int seat = 0;
            int k = 0;
            while (r.Available() > 0)
            {
                sbyte v = r.ReadByte();
                if (seat < Seats - 1 && v == -1)
                {
                    seat++;
                    k = 0;
                }
                else
                {
                    fours[seat][k] = v;
                    if (k < 3)
                        k++;
                }
            }
            GameController.HideMessageBox();
            area.OnTableState(a, b, c, fours, threes, d);
        }
    }

    // The second card table (ExtraArea).
    public class MainAreaExtraMessageHandler : CardTableHandler
    {
        public const int DealCards = 13;

        static readonly MainAreaExtraMessageHandler shared = new MainAreaExtraMessageHandler();

        public static void Attach()
        {
            AttachTable(ExtraArea.GetInstance(), 0, shared);
        }

        static sbyte[] ReadCount(ByteReader r)
        {
            int n = r.ReadByte();
            sbyte[] values = new sbyte[n > 0 ? n : 0];
            for (int i = 0; i < values.Length; i++)
                values[i] = r.ReadByte();
            return values;
        }

        protected override void HandleTable(sbyte command, ByteReader r)
        {
            ExtraArea area = ExtraArea.GetInstance();
            switch (command)
            {
            case 20:
            {
                sbyte seat = r.ReadByte();
                ObjectList cards = ReadCards(r, DealCards);
                int a = r.ReadInt();
                GameController.HideMessageBox();
                AreaMessageHandler.CurrentArea.ClearObjectMarks();
                area.OnCmd20(a, seat, cards);
                AreaRequests.GetInstance().SendCmd53();
                break;
            }
            case 21:
            {
                int a = r.ReadInt();
                sbyte[] values = ReadCount(r);
                int c = r.ReadInt();
                AreaBase.TableFlagB = 1;
                area.OnCmd21(a, values, c);
                AreaMessageHandler.CurrentArea.PlaceSeatObjects();
                break;
            }
            case 49:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                area.OnCmd49(a, b, r.ReadBool());
                break;
            }
            case 50:
                area.OnSettled();
                AreaBase.TableFlagC = 1;
                if (r.Available() > 0)
                {
                    int a = r.ReadInt();
                    area.OnCards(a, ReadCount(r));
                }
                break;
            case 51:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                int c = r.ReadInt();
                area.OnCmd51(a, b, c, r.ReadInt());
                break;
            }
            case 53:
            {
                int a = r.ReadInt();
                GameController.HideMessageBox();
                AreaBase.TableFlagC = 1;
                AreaBase.IsRoundSettled = true;
                // Cards that cannot be read (too few, or values outside the deck) are logged and
                // only the bubble is shown.
                try
                {
                    if (r.Available() < DealCards)
                        throw new ArgumentOutOfRangeException("cards", r.Available(), "fewer than thirteen revealed cards");
                    sbyte[] values = new sbyte[DealCards];
                    for (int i = 0; i < DealCards; i++)
                        values[i] = r.ReadByte();
                    area.OnCards(a, values);
                }
                catch (ThreadAbortException)
                {
                    throw;
                }
                catch (Exception failure)
                {
                    DebugLog.LogException(failure);
                }
                area.ShowSeatText(a, AreaTexts.YourTurn);
                break;
            }
            case 54:
                area.OnCmd54(r.ReadString());
                break;
            }
        }
    }
}
