using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The in-game lists the map screen opens on the shared grid screen: the trader list of the
    // selected character, the player's collections, the character sheet and the stats page (the
    // lists of offers are in GameScreen_OfferLists.cs). Each gathers its rows from the data cache
    // or a server message and opens the grid screen with them. The grid screen's names: the two-row layout with the description panel
    // (`compact`) is the lists' tabbed layout, its wide mode (`wideMode`, with the preview
    // character and the player's amounts) their detail layout, sideways page snapping
    // (`pagedScroll`) is set by every list opened here, and its `tab` is the shown page.
    public partial class GameScreen
    {
        public const string TraderTitle = "Trader";
        public const string TraderRowLabel = "Buy";
        public const string CollectionTitle = "Collection";
        public const string PlayerListsTitle1 = "Wearing";
        public const string PlayerListsTitle2 = "Stored";
        public const string PlayerListsEntryText = "Use";
        public const string ItemListCommandLabel = "Discard";
        public const string InventoryRowLabel = "Wear";
        public const string SheetTitle = "Character";
        public const string StatsTitle = "Stats";
        public const string CompareLabel = "Compare";
        public const string CardBalanceLabel = "Money: ";
        public const string CardSeparator = " / ";
        public const string PointsUnit = " points";
        public const string ListRowLabel = "Choose";
        public const string ExchangeLabel = "Spin";
        public const string PreviewTitle = "Try on";
        public const string PreviewTitle10 = "Hats";
        public const string PreviewTitle20 = "Clothes";
        public const string PreviewTitle40 = "Shoes";
        public const string PreviewTitle50 = "Looks";

        // The trader list's two frame rows: their pages' codes and prices.
        public static readonly sbyte[] TraderFrameCodes = { 0, 102 };
        public static readonly int[] TraderFramePrices = { 50, 100 };

        // The player's lists as the last -47 reply gave them (ItemEntry each), or null.
        public static ObjectList ListReply
        {
            get { return GameSettings.ListReply; }
            set { GameSettings.ListReply = value; }
        }

        // ---- Server messages ------------------------------------------------------------------

        // -47: the player's lists; the ring menu shows them when it asked, else the collection
        // list opens. (Virtual, as the next one, for the dispatcher's tests, whose host has no
        // grid screen.)
        public virtual void OnCmdM47(ObjectList items)
        {
            Report("GameScreen.OnCmdM47", items);
            ListReply = items;
            if (RadialMenuScreen.showListsOnReply)
                RadialMenuScreen.GetInstance().ShowPlayerLists();
            else
                OpenCollectionList();
        }

        // -49 and -78: an exchange list; mode 1 offers the texts, any other mode records. The
        // second texts of mode 1 are not shown.
        public virtual void ShowChoiceList(sbyte mode, sbyte kind, string title, short[] ids, int listId, string[] texts, string[] secondTexts)
        {
            Report("GameScreen.ShowChoiceList", mode, kind, title, ids, listId, texts, secondTexts);
            OpenExchangeList(mode == 1, kind, title, ids, listId, texts);
        }

        // ---- Shared steps ---------------------------------------------------------------------

        static bool RingIsCurrent()
        {
            return RadialMenuScreen.Instance != null && GameController.IsCurrent(RadialMenuScreen.Instance);
        }

        // The grid screen shown (unless it is current already) and opened on the pages.
        static TextListScreen OpenListScreen(string[] titles, ObjectList[] pages, ObjectList rows)
        {
            TextListScreen list = TextListScreen.GetInstance();
            if (!GameController.IsCurrent(list))
                list.Show();
            TextListScreen.pagedScroll = true;
            list.OpenList(titles, pages, rows);
            return list;
        }

        static sbyte Variant(DataTemplate record)
        {
            MapLabel label = record as MapLabel;
            return label != null ? label.byteC : (sbyte)0;
        }

        static bool Priced(DataTemplate record)
        {
            return record.valuePair[0] >= 1 || record.valuePair[1] >= 1;
        }

        // The sale filter of the trader and preview lists: a listed, priced record whose
        // variant (its base record's when it links to one) is 0 or the reference variant. A
        // link to a record the cache does not hold takes the record's own variant.
        static bool ForSale(DataTemplate record, sbyte variant)
        {
            int link = ActionRecords.LinkId(record);
            if (link == -2)
                return false;
            DataTemplate[] records = GameDataCache.Templates;
            DataTemplate based = link >= 0 && link < records.Length && records[link] != null ? records[link] : record;
            int effective = Variant(based);
            if (!Priced(record))
                return false;
            if (effective != 0 && effective != variant)
                return false;
            return link >= -1;
        }

        // ---- Trader list ----------------------------------------------------------------------

        // The selected character's goods (categories 8 and 3), then the two frame rows; nothing
        // without a selection.
        public void OpenTraderList()
        {
            GameCharacter trader = selectedObject;
            if (trader == null)
                return;
            ObjectList rows = new ObjectList();
            DataTemplate[] records = GameDataCache.Templates;
            for (int i = 0; i < records.Length; i++)
            {
                DataTemplate record = records[i];
                if (record == null || !ForSale(record, trader.variant))
                    continue;
                int category = ActionRecords.Category(record);
                if (category != 8 && category != 3)
                    continue;
                rows.Add(new ShopRecordRow(TraderRowLabel, new ShopItemChooseAction(record.id), record, rows.Count()));
            }
            TextListScreen list = OpenListScreen(new string[] { TraderTitle }, new ObjectList[] { rows }, null);
            ObjectList page = list.tabEntries[TextListScreen.tab];
            int count = page.Count();
            for (int k = 0; k < TraderFrameCodes.Length; k++)
                page.Add(new PricedFrameRow(TraderRowLabel, new TraderPageAction(k, TraderFrameCodes[k]), k, TraderFramePrices[k], count));
            list.Relayout();
        }

        // ---- Collections and inventories ------------------------------------------------------

        // The player's stored list and worn items, each page with its discard command; nothing
        // while the ring menu is current.
        public void OpenCollectionList()
        {
            GameCharacter player = GameSettings.Player;
            if (RingIsCurrent() || player == null)
                return;
            ObjectList stored = ListReply ?? new ObjectList();
            TextListScreen list = TextListScreen.GetInstance();
            list.compact = true;
            ObjectList[] pages =
            {
                BuildInventoryRows(stored, player.id, 1, PlayerListsEntryText),
                BuildCharacterItemRows(player, false),
            };
            OpenListScreen(new string[] { CollectionTitle, PlayerListsTitle1 }, pages, null);
            list.SetTabCommand(MakeItemListCommand(player.items ?? new ObjectList(), 0, 0), 1);
            list.SetTabCommand(MakeItemListCommand(stored, 1, 0), 0);
            TextListScreen.wideMode = true;
            list.Relayout();
        }

        // A page's discard command for a list of item entries.
        public SoftCommand MakeItemListCommand(ObjectList items, int mode, int index)
        {
            return new SoftCommand(ItemListCommandLabel, new ItemDiscardPromptAction(items, mode, index));
        }

        // The rows of a copy of the character's worn items: items of kinds 30, 40 and 50 and
        // items the cache does not know are left out; the companion follows as an entry of its
        // own (condition 100 - its value) unless excluded.
        public ObjectList BuildCharacterItemRows(GameCharacter character, bool withoutCompanion)
        {
            GameCharacter copy = new GameCharacter();
            copy.name = character.name;
            copy.SetBalance(character.GetBalance());
            copy.id = character.id;
            copy.companionId = character.companionId;
            copy.companionValue = character.companionValue;
            GameDataCache cache = GameDataCache.GetInstance();
            ObjectList items = character.items;
            for (int i = 0; items != null && i < items.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)items.Get(i);
                DataTemplate record = cache.GetRecord(entry.itemId);
                if (record == null)
                    continue;
                int kind = ActionRecords.Kind(record);
                if (kind != 30 && kind != 40 && kind != 50)
                    copy.AddItem(entry);
            }
            if (copy.companionId != -1 && !withoutCompanion)
            {
                ItemEntry companion = new ItemEntry();
                companion.itemId = copy.companionId;
                companion.count = (sbyte)(100 - copy.companionValue);
                copy.AddItem(companion);
            }
            return BuildInventoryRows(copy.items, copy.id, 0, InventoryRowLabel);
        }

        // One row per entry; the player's own rows carry the label, except milestone items in
        // mode 0; other owners' rows carry none.
        public ObjectList BuildInventoryRows(ObjectList items, int ownerId, int mode, string label)
        {
            ObjectList rows = new ObjectList();
            GameCharacter player = GameSettings.Player;
            bool own = player != null && player.id == ownerId;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; items != null && i < items.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)items.Get(i);
                string rowLabel = null;
                if (own)
                {
                    DataTemplate record = cache.GetRecord(entry.itemId);
                    bool milestone = record != null && GameDataCache.IsMilestone(ActionRecords.Kind(record));
                    if (!milestone || mode != 0)
                        rowLabel = label;
                }
                rows.Add(new InventoryItemRow(rowLabel, new ItemUsePromptAction(i, mode, entry, ownerId), entry, i, mode));
            }
            return rows;
        }

        // ---- Character sheet and stats --------------------------------------------------------

        // The card and stats pages; for another character a comparing stats row and its items
        // as a third page. Nothing while the ring menu is current.
        public void OpenCharacterSheet(GameCharacter character, SevenByteRecord stats)
        {
            if (RingIsCurrent() || character == null)
                return;
            GameCharacter player = GameSettings.Player;
            bool own = player != null && character.id == player.id;
            ObjectList card = new ObjectList();
            card.Add(BuildCharacterCard(character));
            TextListScreen list = TextListScreen.GetInstance();
            list.compact = true;
            if (own)
            {
                card.Add(new CharacterStatsRow(null, new StatsEntryNoAction(), stats));
                OpenListScreen(new string[] { SheetTitle, StatsTitle }, new ObjectList[2], card);
            }
            else
            {
                ObjectList items = BuildCharacterItemRows(character, false);
                card.Add(new CharacterStatsRow(CompareLabel, new StatsResetPromptAction(), stats));
                OpenListScreen(new string[] { SheetTitle, StatsTitle, SheetTitle }, new ObjectList[] { null, null, items }, card);
            }
        }

        // The card row: the first balance, and the points when the third counter is set.
        public SoftCommand BuildCharacterCard(GameCharacter character)
        {
            string text = CardBalanceLabel + GameController.FormatNumber(character.GetBalance());
            if (character.counters[2] != -1)
                text += CardSeparator + GameController.FormatNumber(character.counters[2]) + PointsUnit;
            TextElement element = new TextElement(text, GameController.Font3.MeasureString(text));
            MapWalker companion = World.FindLinkedObjectById(character.id) as MapWalker;
            return new CharacterCardRow(null, new CardEntryNoAction(), character, companion, element);
        }

        // The player's second balance as the card and the shop show it.
        public string SecondBalanceText()
        {
            GameCharacter player = GameSettings.Player;
            return FormatSecondAmount(player != null ? player.counters[1] : 0);
        }

        // One page with the stats row.
        public void OpenStatsList(SevenByteRecord stats)
        {
            ObjectList rows = new ObjectList();
            rows.Add(new CharacterStatsRow(null, new StatsEntryNoAction(), stats));
            TextListScreen.GetInstance().compact = true;
            OpenListScreen(new string[] { StatsTitle }, new ObjectList[1], rows);
        }
    }

    public partial class RadialMenuScreen
    {
        // The reply to the ring's -47: the player's worn items and stored list on two pages with
        // their discard commands; nothing while the ring itself is current.
        public void ShowPlayerLists()
        {
            if (GameController.IsCurrent(this))
                return;
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            GameScreen screen = GameScreen.GetInstance();
            ObjectList stored = GameScreen.ListReply ?? new ObjectList();
            TextListScreen list = TextListScreen.GetInstance();
            list.LeftCommand = null;
            list.MiddleCommand = null;
            list.compact = true;
            ObjectList[] pages =
            {
                screen.BuildCharacterItemRows(player, false),
                screen.BuildInventoryRows(stored, player.id, 1, GameScreen.PlayerListsEntryText),
            };
            list.OpenList(new string[] { GameScreen.PlayerListsTitle1, GameScreen.PlayerListsTitle2 }, pages, null);
            list.tabCommands[0] = screen.MakeItemListCommand(player.items ?? new ObjectList(), 0, 0);
            list.tabCommands[1] = screen.MakeItemListCommand(stored, 1, 0);
            if (!GameController.IsCurrent(list))
            {
                list.Show();
                TextListScreen.pagedScroll = true;
                TextListScreen.wideMode = true;
                list.Relayout();
            }
        }
    }
}
