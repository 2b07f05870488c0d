using System;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The second-level handler of the farm and the item tables (installed by state 10): the
    // item catalogue and its images, frame and catalogue tables (51, 54, 55, 56), the farm's
    // stock (60), cells and animals (61, 78, 79) and its smaller replies (62 to 74), each handed
    // to the farm screen's entry point. Every other command is ignored. One message is handled inside one guard: a failure is logged and
    // the rest of that message dropped; what was applied before it stays.
    public class ItemMessageHandler : GuardedSubHandler
    {
        // Made by the first Install.
        static ItemMessageHandler shared;

        public static void Install()
        {
            if (shared == null)
                shared = new ItemMessageHandler();
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            switch (message.Command)
            {
            case 51:
            {
                int n = Math.Max((int)r.ReadByte(), 0);
                short[] a = new short[n], b = new short[n];
                for (int i = 0; i < n; i++)
                {
                    a[i] = r.ReadShort();
                    b[i] = r.ReadShort();
                }
                int first = r.ReadInt();
                int second = r.ReadInt();
                DataTables.OnItemCatalogue(n, a, b, first, second);
                break;
            }
            case 54:
            {
                short a = r.ReadShort();
                short b = r.ReadShort();
                int n = r.ReadShort() & 0xFFFF;
                DataTables.ApplyItemImage(a, b, ReadBytes(r, n));
                break;
            }
            case 55:
                DataTables.ApplyFrameTable(ReadBytes(r, Math.Max(r.Available(), 0)));
                break;
            case 56:
                DataTables.ApplyCatalogueTable(ReadBytes(r, Math.Max(r.Available(), 0)));
                break;
            case 60:
                ReadLists(r);
                break;
            case 61:
                EntityLists.Read61(r);
                break;
            case 62:
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = r.ReadShort();
                entry.count = r.ReadByte();
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                FarmScreen.GetInstance().AddStock(entry, a, b);
                break;
            }
            case 63:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                FarmScreen.GetInstance().OnItemSold(a, b, r.ReadShort());
                break;
            }
            case 64:
            {
                r.ReadInt();
                sbyte cell = r.ReadByte();
                FarmScreen.GetInstance().OnSeedPlanted(cell, r.ReadByte());
                break;
            }
            case 65:
            {
                r.ReadByte();
                FarmScreen.UseUpItem(r.ReadShort());
                break;
            }
            case 66:
            {
                sbyte cell = r.ReadByte();
                FarmScreen.GetInstance().OnCellHarvested(cell, r.ReadShort());
                break;
            }
            case 67:
                r.ReadInt();
                FarmScreen.GetInstance().OnIntruderAlert();
                break;
            case 69:
                FarmScreen.GetInstance().AskCurrency(r.ReadString());
                break;
            case 70:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                sbyte c = r.ReadByte();
                FarmScreen.GetInstance().OnMoneyMessage(a, b, c, r.ReadString());
                break;
            }
            case 71:
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = r.ReadByte();
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                FarmScreen.GetInstance().AddStock(entry, a, b);
                break;
            }
            case 72:
            {
                sbyte b = r.ReadByte();
                FarmScreen.GetInstance().ConfirmServerAction(b, r.ReadString());
                break;
            }
            case 73:
            {
                r.ReadInt();
                sbyte animal = r.ReadByte();
                FarmScreen.GetInstance().OnAnimalSold(animal, r.ReadInt());
                break;
            }
            case 74:
            {
                sbyte animal = r.ReadByte();
                FarmScreen.GetInstance().OnAnimalProduce(animal, r.ReadShort());
                break;
            }
            case 75:
            {
                int balance = r.ReadInt();
                int value = r.ReadInt();
                string text = r.ReadString();
                GameCharacter player = GameSettings.Player;
                player.SetBalance(balance);
                player.counters[1] = value;
                GameController.ShowMessage(text);
                break;
            }
            case 76:
                MessageDispatcher.ReadMoveNotice(message);
                break;
            case 77:
                MessageDispatcher.ReadLeaveNotice(message);
                break;
            case 78:
                EntityLists.Read78(r);
                break;
            case 79:
                EntityLists.Read79(r);
                break;
            }
        }

        // 60: the farm's stock (the first list's ids up to 100 are the seeds, those above it are
        // dropped; then the produce, the items and the goods), the player's balance and farm
        // levels; the first time the tables are complete (outside maps 24, 53 and 25) the
        // versions are saved, the player goes to the farm map and the own farm is requested.
        static void ReadLists(ByteReader r)
        {
            ObjectList high = new ObjectList(), low = new ObjectList();
            int count1 = Math.Max((int)r.ReadByte(), 0);
            for (int i = 0; i < count1; i++)
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = r.ReadByte();
                entry.count = r.ReadShort();
                (entry.id > 100 ? high : low).Add(entry);
            }
            ObjectList second = ReadEntries(r, false);
            GameCharacter player = GameSettings.Player;
            player.counters[1] = r.ReadInt();
            player.listByteA = (byte)r.ReadByte();
            player.listByteB = (byte)r.ReadByte();
            ObjectList third = ReadEntries(r, true);
            ObjectList fourth = ReadEntries(r, true);
            FarmScreen.GetInstance().SetStock(low, second, high, third, fourth);
            int map = World.mapId;
            if (DataTables.LoadedVersion == 0 && map != 24 && map != 53 && map != 25)
            {
                DataTables.SaveVersions();
                ListRequests.GetInstance().SendCmd50(25, 0);
                FarmScreen.OnStockLoaded();
                FarmScreen.GetInstance().RequestFarm(player.id, false);
            }
        }

        // An i8 count and that many entries: the id an i16 when wideIds, else an i8; the count an i16.
        static ObjectList ReadEntries(ByteReader r, bool wideIds)
        {
            ObjectList list = new ObjectList();
            int n = Math.Max((int)r.ReadByte(), 0);
            for (int i = 0; i < n; i++)
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = wideIds ? r.ReadShort() : r.ReadByte();
                entry.count = r.ReadShort();
                list.Add(entry);
            }
            return list;
        }

        // A count beyond the body is a damaged body: the message fails before anything is
        // allocated or stored for it (a cut image would otherwise be kept as the current one).
        static sbyte[] ReadBytes(ByteReader r, int n)
        {
            if (n > r.Available())
                throw new FormatException("A block of " + n + " bytes where the body holds " + Math.Max(r.Available(), 0));
            sbyte[] bytes = new sbyte[n];
            r.ReadInto(bytes);
            return bytes;
        }
    }
}
