using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The farm's four stock lists (KeyedEntry: id, title the name, count, value[0] the unit sale
    // value of produce): the stock reply replaces them whole, the purchase, use, sale, planting,
    // harvest and produce replies change them entry by entry. Also the lookups the farm's other
    // classes use: item templates, crop and animal-kind record fields, and using an owned item.
    public partial class FarmScreen
    {
        // Stock ids: seeds below 50, animal produce 50..99, items from 111 on.
        public const int SeedIdLimit = 50;
        public const int ProduceIdLimit = 100;
        public const int ItemIdStart = 111;
        // The two animal produce ids with a fixed name.
        public const int ProduceIdA = 50;
        public const int ProduceIdB = 51;

        // Reply 60: the four lists; names from the crop and animal-kind records.
        public void SetStock(ObjectList newSeeds, ObjectList newProduce, ObjectList dropped, ObjectList newItems, ObjectList newGoods)
        {
            seeds = newSeeds;
            for (int i = 0; i < seeds.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)seeds.Get(i);
                MapObjectType crop = DataTables.FindB(entry.id);
                if (crop != null)
                    entry.title = crop.name;
            }
            produce = newProduce;
            for (int i = 0; i < produce.Count(); i++)
                NameProduce((KeyedEntry)produce.Get(i));
            items = newItems;
            goods = newGoods;
            // A picture that cannot be made is logged; the stock and the rest of the reply (the
            // way to the farm) do not depend on it.
            try
            {
                LoadImages();
            }
            catch (System.Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // A produce entry's unit value and name: crops below 50, animal produce 50..99 (only ids 50
        // and 51 are named, by their fixed texts). A missing record leaves both unset.
        static void NameProduce(KeyedEntry entry)
        {
            if (entry.id < SeedIdLimit)
            {
                MapObjectType crop = DataTables.FindB(entry.id);
                if (crop == null)
                    return;
                entry.value[0] = CropUnitValue(crop);
                entry.title = crop.name;
            }
            else if (entry.id < ProduceIdLimit)
            {
                TableRecord kind = DataTables.FindC(entry.id);
                if (kind != null)
                    entry.value[0] = KindSellValue(kind);
                if (entry.id == ProduceIdB)
                    entry.title = FarmShopTexts.produce51Text;
                else if (entry.id == ProduceIdA)
                    entry.title = FarmShopTexts.produce50Text;
            }
        }

        // Replies 62 and 71: the balance, the purchase sound, and a counted entry added to the
        // items (ids from 111) or the seeds (below 50); other ids change no list.
        public void AddStock(KeyedEntry entry, int balance, int index)
        {
            SetBalanceAt(index, balance);
            SoundBank.PlayEffect(2);
            if (entry.count <= 0)
                return;
            if (entry.id >= ItemIdStart)
            {
                KeyedEntry owned = KeyedEntry.FindById(items, entry.id);
                if (owned != null)
                {
                    owned.count += entry.count;
                    return;
                }
                IconRef template = FindItemTemplate(entry.id);
                if (template != null)
                    entry.title = template.text;
                items.Add(entry);
            }
            else if (entry.id < SeedIdLimit)
            {
                KeyedEntry owned = KeyedEntry.FindById(seeds, entry.id);
                if (owned != null)
                {
                    owned.count += entry.count;
                    return;
                }
                MapObjectType crop = DataTables.FindB(entry.id);
                if (crop != null)
                    entry.title = crop.name;
                seeds.Add(entry);
            }
        }

        // A balance index outside the player's balances names no balance: it is logged and the
        // rest of the reply applies.
        public const string BalanceIndexRefused = "Farm reply names no balance: ";

        // Sets a balance by index; an index outside the balances is logged and ignored.
        static void SetBalanceAt(int index, int balance)
        {
            GameCharacter player = GameSettings.Player;
            if (index >= 0 && index < player.counters.Length)
                player.counters[index] = balance;
            else
                Debug.LogError(BalanceIndexRefused + index);
        }

        // Reply 65: one of the owned item is used up; at 0 it leaves the items. Nothing for an id
        // without a template or not owned.
        public static void UseUpItem(int id)
        {
            if (FindItemTemplate(id) == null || items == null)
                return;
            KeyedEntry owned = KeyedEntry.FindById(items, id);
            if (owned == null)
                return;
            owned.count--;
            if (owned.count <= 0)
                items.Remove(owned);
        }

        // An animal eats the chosen feed: request 65 when it is owned; false (nothing sent) when
        // not, so that the group's chosen feed stays set.
        public static bool UseEntryById(int itemId, int target)
        {
            if (items == null || KeyedEntry.FindById(items, itemId) == null)
                return false;
            ItemRequests.GetInstance().SendCmd65(ownerId, target, itemId);
            return true;
        }

        // A thrown piece of the feed with its drawing and motion.
        static object NewFeedPiece(int x, int y, int itemId, int speedX, int speedY, int landingY)
        {
            return new FeedPiece(x, y, itemId, speedX, speedY, landingY);
        }

        // The feed pieces lying out for an animal's feed list (0: group 1's, 1: the others');
        // an empty list for any other.
        public static ObjectList FeedList(int list)
        {
            return thrownFeed != null && list >= 0 && list < thrownFeed.Length && thrownFeed[list] != null ? thrownFeed[list] : NoFeed;
        }

        static readonly ObjectList NoFeed = new ObjectList();

        // One of the cells' two pictures; null while they are not loaded.
        public static GameImage CellImage(int k)
        {
            return cellImages != null && k >= 0 && k < cellImages.Length ? cellImages[k] : null;
        }

        // After the stock has come (or was there): does nothing.
        public static void OnStockLoaded()
        {
        }

        // The first item template with that id, else null.
        public static IconRef FindItemTemplate(int id)
        {
            ObjectList templates = DataTables.IconRefs;
            for (int i = 0; i < templates.Count(); i++)
            {
                IconRef template = (IconRef)templates.Get(i);
                if (template.value == id)
                    return template;
            }
            return null;
        }

        // The stock entry with that id in a list, and its place; -1 when none.
        public static int IndexOfEntry(ObjectList list, int id)
        {
            for (int i = 0; list != null && i < list.Count(); i++)
                if (((KeyedEntry)list.Get(i)).id == id)
                    return i;
            return -1;
        }

        // Removes one of the entry of that id from the list; the entry leaves it at 0. False when
        // the list holds none.
        static bool TakeOneOf(ObjectList list, int id)
        {
            KeyedEntry owned = list == null ? null : KeyedEntry.FindById(list, id);
            if (owned == null)
                return false;
            owned.count--;
            if (owned.count <= 0)
                list.Remove(owned);
            return true;
        }

        // ---- Record fields, by their role (the tables' readers name them by position) ----

        // Crop record (MapObjectType): grow time in hours valueC, ripe time valueD, the two prices
        // extra[0] and extra[1], harvest amount valueA, unit sale value valueB.
        public static int CropGrowTime(MapObjectType crop) { return crop.valueC; }
        public static int CropHarvestAmount(MapObjectType crop) { return crop.valueA; }
        public static int CropUnitValue(MapObjectType crop) { return crop.valueB; }
        public static int CropPriceA(MapObjectType crop) { return crop.extra[0]; }
        public static int CropPriceB(MapObjectType crop) { return crop.extra[1]; }

        // Animal-kind record (TableRecord): kind Id, group AnchorKind, grow time TimeLimit, the
        // two prices Pair, description secondText, sell value extraA, animal icon extraB, produce
        // icon extraC (both -1 for none); its produce is named by the record's name.
        public static int KindGroup(TableRecord kind) { return kind.AnchorKind; }
        public static int KindSellValue(TableRecord kind) { return kind.extraA; }
        public static int KindAnimalIcon(TableRecord kind) { return kind.extraB; }
        public static int KindProduceIcon(TableRecord kind) { return kind.extraC; }

        // Item template (IconRef): name text, id value, for sale flag, category first, kind
        // second, the two prices extra1 and extra2.
        public static int TemplateCategory(IconRef template) { return template.first; }
        public static int TemplateKind(IconRef template) { return template.second; }
    }
}
