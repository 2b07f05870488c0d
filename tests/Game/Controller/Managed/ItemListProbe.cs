using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The in-game lists on the host level's controller: each case opens a list (directly, through
    // the ring menu's or the main menu's codes, or through a server message handed to the
    // dispatcher) and reports the grid screen as it holds the list: the current screen, titles,
    // layout flags, the rows of every page, the fallback rows and the tab commands. Requests go
    // through the shared builders over the shared transport (ActionRowProbe.Connect), a separator
    // frame after each case.
    //
    // The player has id 7, balance 900, items 1 and 15; the character Ann (id 42) stands on the
    // map. The data records (id = index; kind, link, variant, category, prices):
    //   1 Hat 10/-1/0/8 10,0     2 HatB 10/-1/1/8 10,0    3 Coat 20/-1/2/3 0,5
    //   4 Free 20/-1/0/8 0,0     5 Base 40/-1/1/1 20,0    6 Linked 10/5/2/8 10,0
    //   7 Never 10/-2/0/8 10,0   8 Odd 10/-3/0/8 10,0     9 Shoe 40/-1/0/1 5,0
    //   10 Cap 10/-1/0/1 5,0     11 Shirt 20/-1/0/1 5,0   12 Boots 40/-1/0/2 5,0
    //   13 Look 50/-1/0/2 5,0    14 Cap6 10/-1/0/6 5,0    15 Ring 30/-1/0/5 5,0
    //   16 Unpriced 30/-1/0/5 0,0 17 CapB 10/-1/1/1 5,0   18 Shirt6 20/-1/0/6 5,0
    //   19 Gem 5/-1/0/0 0,0
    // The keyed entries: 301 "Lamp" (category 5, 120 / 0, icon 3), 302 "Rope" (4), 303 "Oil" (5).
    public static class ItemListProbe
    {
        public static void Connect(int port) { ActionRowProbe.Connect(port); }
        public static void Disconnect() { ActionRowProbe.Disconnect(); }

        static MapLabel Record(int id, int kind, int link, int variant, int category, int priceA, int priceB, string name)
        {
            MapLabel label = new MapLabel();
            label.id = (short)id;
            label.layer = (sbyte)kind;
            label.kind = (short)link;
            label.byteC = (sbyte)variant;
            label.byteB = (sbyte)category;
            label.valuePair[0] = priceA;
            label.valuePair[1] = priceB;
            label.name = name;
            return label;
        }

        static KeyedEntry Keyed(int id, string title, int category, int price, int icon)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)id;
            entry.title = title;
            entry.flag = (sbyte)category;
            entry.value[0] = price;
            entry.number = (short)icon;
            return entry;
        }

        static ItemEntry Item(int id, int count)
        {
            ItemEntry entry = new ItemEntry();
            entry.itemId = (short)id;
            entry.count = (sbyte)count;
            return entry;
        }

        static GameCharacter ann;

        static void Reset()
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.selectedObject = null;
            GameScreen.pendingMap = -1;
            GameScreen.PreviewCharacter = null;
            GameSettings.GameMode = 9;
            GameSettings.ListReply = null;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.name = "Me";
            player.SetPosition(100, 100);
            player.SetBalance(900);
            player.AddItem(Item(1, 20));
            player.AddItem(Item(15, 0));
            GameSettings.Player = player;
            GameSettings.LayoutBox = new SevenByteRecord();
            GameSettings.LayoutBox.b6 = 11;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            RadialMenuScreen.showListsOnReply = false;
            RadialMenuScreen.showListsOnReply = false;
            GameDataCache.ResetForTests();
            GameDataCache.Templates = new DataTemplate[]
            {
                null,
                Record(1, 10, -1, 0, 8, 10, 0, "Hat"), Record(2, 10, -1, 1, 8, 10, 0, "HatB"),
                Record(3, 20, -1, 2, 3, 0, 5, "Coat"), Record(4, 20, -1, 0, 8, 0, 0, "Free"),
                Record(5, 40, -1, 1, 1, 20, 0, "Base"), Record(6, 10, 5, 2, 8, 10, 0, "Linked"),
                Record(7, 10, -2, 0, 8, 10, 0, "Never"), Record(8, 10, -3, 0, 8, 10, 0, "Odd"),
                Record(9, 40, -1, 0, 1, 5, 0, "Shoe"), Record(10, 10, -1, 0, 1, 5, 0, "Cap"),
                Record(11, 20, -1, 0, 1, 5, 0, "Shirt"), Record(12, 40, -1, 0, 2, 5, 0, "Boots"),
                Record(13, 50, -1, 0, 2, 5, 0, "Look"), Record(14, 10, -1, 0, 6, 5, 0, "Cap6"),
                Record(15, 30, -1, 0, 5, 5, 0, "Ring"), Record(16, 30, -1, 0, 5, 0, 0, "Unpriced"),
                Record(17, 10, -1, 1, 1, 5, 0, "CapB"), Record(18, 20, -1, 0, 6, 5, 0, "Shirt6"),
                Record(19, 5, -1, 0, 0, 0, 0, "Gem"),
            };
            ObjectList keyed = new ObjectList();
            keyed.Add(Keyed(301, "Lamp", 5, 120, 3));
            keyed.Add(Keyed(302, "Rope", 4, 30, 4));
            keyed.Add(Keyed(303, "Oil", 5, 7, 5));
            GameDataCache.KeyedTexts = keyed;
            ann = new GameCharacter();
            ann.id = 42;
            ann.name = "Ann";
            ann.kind = 0;
            ann.SetBalance(55);
            ann.counters[2] = 3;
            ann.AddItem(Item(11, 40));
            ann.AddItem(Item(12, 10));
            ann.AddItem(Item(999, 10));
            World.objects.Add(ann);
            TextListScreen list = TextListScreen.GetInstance();
            list.tabEntries = null;
            list.tabFallbacks = null;
            list.tabCommands = null;
            list.compact = false;
            TextListScreen.tabLabels = null;
            TextListScreen.tab = 0;
            TextListScreen.wideMode = false;
            TextListScreen.pagedScroll = false;
            GameScreen.GetInstance().Show();
        }

        static void Restore()
        {
            World.objects.Remove(ann);
            GameDataCache.ResetForTests();
            GameSettings.ListReply = null;
            GameScreen.PreviewCharacter = null;
            TextListScreen.lines.Clear();
            TextListScreen.linesWanted = false;
            ControllerProbe.Reset();
        }

        // One case by its name (arguments as listed at each), then the separator.
        public static string Run(string name, int[] a)
        {
            Reset();
            string result;
            try
            {
                result = RunCase(name, a);
            }
            catch (Exception failure)
            {
                result = "raised " + failure.GetType().Name + ": " + failure.Message;
            }
            BuilderProbe.SendSeparator();
            RadialMenuScreen ring = RadialMenuScreen.Instance;
            if (ring != null && GameController.IsCurrent(ring))
                ring.Close();
            Restore();
            return result;
        }

        // The ring menu on Ann (its six actions), current until the case ends.
        static void OpenRing()
        {
            GameScreen.selectedObject = ann;
            RadialMenuScreen.GetInstance().OnMenuItem(3);
            if (!GameController.IsCurrent(RadialMenuScreen.Instance))
                throw new InvalidOperationException("the ring did not open");
        }

        static void Dispatch(int command, sbyte[] body)
        {
            MessageDispatcher.ResetForTests();
            GameScreenMessageHandler.Install();
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
            MessageDispatcher.ResetForTests();
        }

        // A tap on a row of the shown page: the press selects it, the release runs it.
        static void Tap(int index)
        {
            TextListScreen list = TextListScreen.GetInstance();
            list.SetScrollOffset(index, false);
            list.SetScrollOffset(index, true);
        }

        static string RunCase(string name, int[] a)
        {
            GameScreen screen = GameScreen.GetInstance();
            switch (name)
            {
                // selected (0/1), Ann's variant
                case "Trader":
                    ann.variant = (sbyte)a[1];
                    if (a[0] != 0) GameScreen.selectedObject = ann;
                    screen.OpenTraderList();
                    return Shown();
                // Ann's variant, row to tap: the trader list through the ring's code 8
                case "TraderTap":
                    ann.variant = (sbyte)a[0];
                    GameScreen.selectedObject = ann;
                    RadialMenuScreen.GetInstance().OnMenuItem(8);
                    Tap(a[1]);
                    return Box();
                // ring current (0/1), listed reply (0/1): the collection list
                case "Collection":
                    if (a[1] != 0) GameSettings.ListReply = Items(5, 30, 10, 60);
                    if (a[0] != 0) OpenRing();
                    screen.OpenCollectionList();
                    return Shown();
                // ring waits (0/1), ring current (0/1): the -47 reply [item 5, 30; item 10, 60]
                case "M47":
                    RadialMenuScreen.showListsOnReply = a[0] != 0;
                    if (a[1] != 0) OpenRing();
                    Dispatch(-47, Bytes(0, 2, 0, 5, 30, 0, 0, 0, 10, 60, 0, 0));
                    return Shown() + " | reply " + Ids(GameSettings.ListReply);
                // ring current (0/1): the main menu's entry 3
                case "MainMenu3":
                    if (a[0] != 0) OpenRing();
                    screen.OnMenuItem(3);
                    return Shown();
                // character id, ring current (0/1): -22 with the stat bytes 6, 5, 0, 1, 4, 2, 3 = 21..27
                case "M22":
                    if (a[1] != 0) OpenRing();
                    GameController.ShowLoading();
                    Dispatch(-22, Concat(Int(a[0]), Bytes(21, 22, 23, 24, 25, 26, 27)));
                    return Shown() + " | " + Box();
                // the ring's code 15
                case "Ring15":
                    RadialMenuScreen.GetInstance().OnMenuItem(15);
                    return Shown();
                // category
                case "Catalogue":
                    screen.OpenCatalogue("Goods", a[0]);
                    return Shown();
                // category, row to tap, confirm (0/1)
                case "CatalogueTap":
                    screen.OpenCatalogue("Goods", a[0]);
                    Tap(a[1]);
                    string offered = Box();
                    if (a[2] != 0 && GameController.ActiveDialog == GameController.MessageBox)
                        GameController.MessageBox.LeftCommand.Execute();
                    return offered + " then " + Box();
                // pending sub-area, Ann's variant: the preview list of Ann
                case "Preview":
                    GameScreen.pendingMap = (sbyte)a[0];
                    ann.variant = (sbyte)a[1];
                    GameController.ShowLoading();
                    screen.OpenPreviewList(ann, 77);
                    return Shown() + " | " + Box() + " | preview " + Preview();
                // -49: kind, then the ids (none: a null id list); the list screen current first (a[0] 1)
                case "M49":
                {
                    if (a[0] != 0) screen.OpenStatsList(GameSettings.LayoutBox);
                    GameController.ShowLoading();
                    sbyte[] body = Concat(Bytes(a[1]), Text("Pick"), Short(a.Length - 2));
                    for (int i = 2; i < a.Length; i++)
                        body = Concat(body, Short(a[i]));
                    Dispatch(-49, body);
                    return Shown() + " | " + Box();
                }
                // -78: mode, list id, kind, then the ids; the texts are "t<i>", mode 1 also "s<i>"
                case "M78":
                {
                    GameController.ShowLoading();
                    Dispatch(-78, ChoiceBody(a));
                    return Shown() + " | " + Box();
                }
                // -78 as above, then row a[0 after the ids] is chosen (the grid's select command)
                case "M78Choose":
                {
                    int[] message = new int[a.Length - 1];
                    Array.Copy(a, message, message.Length);
                    Dispatch(-78, ChoiceBody(message));
                    TextListScreen list = TextListScreen.GetInstance();
                    TextListScreen.selected = a[a.Length - 1];
                    list.OnCommand(1);
                    string asked = Box();
                    if (GameController.ActiveDialog == GameController.MessageBox && GameController.MessageBox.LeftCommand != null)
                        GameController.MessageBox.LeftCommand.Execute();
                    return asked + " then " + Box();
                }
                // -49 of kind 0 with the ids after a[1], row a[0] tapped, then the buy menu's first command
                case "M49Buy":
                {
                    sbyte[] body = Concat(Bytes(0), Text("Pick"), Short(a.Length - 2));
                    for (int i = 2; i < a.Length; i++)
                        body = Concat(body, Short(a[i]));
                    Dispatch(-49, body);
                    Tap(a[0]);
                    string menu = Box();
                    MessageBox box = GameController.MessageBox;
                    if (GameController.ActiveDialog == box && box.LeftCommand != null)
                        box.LeftCommand.Execute();
                    return menu;
                }
                // character (0 the player, 1 Ann), stat record's b6
                case "Sheet":
                {
                    SevenByteRecord stats = new SevenByteRecord();
                    stats.b6 = (sbyte)a[1];
                    screen.OpenCharacterSheet(a[0] != 0 ? ann : GameSettings.Player, stats);
                    return Shown();
                }
                // Ann's companion id and value, excluded (0/1): Ann's item rows
                case "CharacterItems":
                    ann.companionId = (short)a[0];
                    ann.companionValue = (short)a[1];
                    return Rows(screen.BuildCharacterItemRows(ann, a[2] != 0));
                // owner id, mode: the entries 1 (kind 10), 15 (kind 30), 19 (kind 5), 999 (unknown)
                case "InventoryRows":
                    return Rows(screen.BuildInventoryRows(Items(1, 0, 15, 5, 19, 9, 999, 1), a[0], a[1], "Use it"));
                // second balance of the player
                case "SecondBalance":
                    GameSettings.Player.counters[1] = a[0];
                    return screen.SecondBalanceText();
                // the player's third counter: the card's text
                case "Card":
                    GameSettings.Player.counters[2] = a[0];
                    return Row(screen.BuildCharacterCard(GameSettings.Player));
            }
            return "unknown case " + name;
        }

        // -78's body from mode, list id, kind, ids.
        static sbyte[] ChoiceBody(int[] a)
        {
            int mode = a[0];
            sbyte[] body = Concat(Bytes(mode), Int(a[1]), Bytes(a[2]), Text("Choose one"), Short(a.Length - 3));
            for (int i = 3; i < a.Length; i++)
            {
                body = Concat(body, Short(a[i]), Text("t" + (i - 3)));
                if (mode == 1)
                    body = Concat(body, Text("s" + (i - 3)));
            }
            return body;
        }

        static sbyte[] Bytes(params int[] values)
        {
            sbyte[] bytes = new sbyte[values.Length];
            for (int i = 0; i < values.Length; i++)
                bytes[i] = (sbyte)values[i];
            return bytes;
        }

        static sbyte[] Short(int v) { return Bytes(v >> 8, v); }
        static sbyte[] Int(int v) { return Bytes(v >> 24, v >> 16, v >> 8, v); }

        static sbyte[] Text(string text)
        {
            byte[] utf = Encoding.UTF8.GetBytes(text);
            sbyte[] bytes = new sbyte[utf.Length];
            for (int i = 0; i < utf.Length; i++)
                bytes[i] = (sbyte)utf[i];
            return Concat(Short(utf.Length), bytes);
        }

        static sbyte[] Concat(params sbyte[][] parts)
        {
            List<sbyte> all = new List<sbyte>();
            foreach (sbyte[] part in parts)
                all.AddRange(part);
            return all.ToArray();
        }

        static ObjectList Items(params int[] idsAndCounts)
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i + 1 < idsAndCounts.Length; i += 2)
                items.Add(Item(idsAndCounts[i], idsAndCounts[i + 1]));
            return items;
        }

        static string Ids(ObjectList items)
        {
            if (items == null)
                return "null";
            List<string> ids = new List<string>();
            for (int i = 0; i < items.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)items.Get(i);
                ids.Add(entry.itemId + "x" + entry.count);
            }
            return string.Join(",", ids.ToArray());
        }

        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            return "box " + (box.text == GameTexts.WaitingText ? "(waiting)" : "'" + box.text + "'");
        }

        static string Preview()
        {
            GameCharacter preview = GameScreen.PreviewCharacter;
            if (preview == null)
                return "none";
            return Ids(preview.items) + " variant " + preview.variant + " facing " + preview.facing + (preview == ann ? " (Ann herself)" : "");
        }

        static string Label(SoftCommand row)
        {
            return row.Label == null ? "-" : "'" + row.Label + "'";
        }

        static string RecordId(DataTemplate record)
        {
            return record == null ? "null" : record.id.ToString();
        }

        // One row: its class, label and values, then its action's class and values.
        static string Row(SoftCommand row)
        {
            if (row == null)
                return "null";
            ShopRecordRow shop = row as ShopRecordRow;
            if (shop != null)
            {
                ShopItemChooseAction action = shop.Action as ShopItemChooseAction;
                return "shop " + Label(row) + " r" + RecordId(shop.record) + " #" + shop.index + " choose " + (action != null ? action.recordId.ToString() : "?");
            }
            PricedFrameRow frame = row as PricedFrameRow;
            if (frame != null)
            {
                TraderPageAction action = frame.Action as TraderPageAction;
                return "frame " + Label(row) + " k" + frame.index + " $" + frame.price + " +" + frame.pageOffset + " page " + (action != null ? action.pageIndex + "/" + action.code : "?");
            }
            InventoryItemRow item = row as InventoryItemRow;
            if (item != null)
            {
                ItemUsePromptAction action = item.Action as ItemUsePromptAction;
                return "item " + Label(row) + " " + item.item.itemId + "x" + item.item.count + " #" + item.index + " m" + item.mode +
                       " use " + (action != null ? action.index + "/" + action.mode + "/" + action.holderId + (action.item == item.item ? "" : " other entry") : "?");
            }
            CharacterCardRow card = row as CharacterCardRow;
            if (card != null)
            {
                TextElement text = card.extra as TextElement;
                return "card " + Label(row) + " c" + card.character.id + " '" + (text != null ? text.text : "?") + "'" + (text != null && text.textWidth == GameController.Font3.MeasureString(text.text) ? " measured" : " not measured") +
                       " companion " + (card.companion != null ? "yes" : "none") + " " + (card.Action is CardEntryNoAction ? "no action" : "?");
            }
            CharacterStatsRow stats = row as CharacterStatsRow;
            if (stats != null)
            {
                string action = stats.Action is StatsResetPromptAction ? "reset" : stats.Action is StatsEntryNoAction ? "no action" : "?";
                return "stats " + Label(row) + " b6=" + (stats.stats != null ? stats.stats.b6.ToString() : "null") + " " + action;
            }
            ShopListRow offer = row as ShopListRow;
            if (offer != null)
            {
                ShopListChooseAction action = offer.Action as ShopListChooseAction;
                ShopEntry e = offer.entry;
                return "offer " + Label(row) + " " + e.code + " '" + e.name + "' " + e.prices[0] + "/" + e.prices[1] + " icon " + e.iconIndex + " #" + offer.index +
                       (action != null && action.entry == e ? " choose" : " ?");
            }
            ExchangeTextRow text2 = row as ExchangeTextRow;
            if (text2 != null)
            {
                ExchangeOptionAction action = text2.Action as ExchangeOptionAction;
                return "text " + Label(row) + " '" + text2.text + "' #" + text2.index + " icon " + text2.iconId +
                       " option " + (action != null ? action.listId + "/" + action.kind + "/" + action.index : "?");
            }
            ExchangeRecordRow exchange = row as ExchangeRecordRow;
            if (exchange != null)
            {
                ExchangeEntryAction action = exchange.Action as ExchangeEntryAction;
                return "record " + Label(row) + " r" + RecordId(exchange.record) + " id" + exchange.recordId + " #" + exchange.index + " choice " + exchange.choice +
                       " entry " + (action != null ? "'" + action.prompt + "' r" + RecordId(action.record) + " id" + action.recordId + " " + action.kind + "/" + action.listId + "/" + action.index : "?");
            }
            PreviewRecordRow preview = row as PreviewRecordRow;
            if (preview != null)
            {
                RecordBuyMenuAction action = preview.Action as RecordBuyMenuAction;
                return "preview " + Label(row) + " r" + RecordId(preview.record) + " #" + preview.index + " buy " + (action != null ? action.recordId.ToString() : "?");
            }
            ItemDiscardPromptAction discard = row.Action as ItemDiscardPromptAction;
            if (discard != null)
                return "discard " + Label(row) + " " + Ids(discard.items) + " " + discard.holderKind + "/" + discard.altScreen;
            return row.GetType().Name + " " + Label(row);
        }

        static string Rows(ObjectList rows)
        {
            if (rows == null)
                return "none";
            List<string> all = new List<string>();
            for (int i = 0; i < rows.Count(); i++)
                all.Add(Row((SoftCommand)rows.Get(i)));
            return "[" + string.Join("; ", all.ToArray()) + "]";
        }

        // The current screen; when it is the grid screen, its titles, layout (compact, wide,
        // paged), shown page and every page, the fallback rows and the tab commands.
        static string Shown()
        {
            ScreenBase current = GameController.CurrentScreen;
            TextListScreen list = TextListScreen.Instance;
            if (current != list || list == null)
                return "current " + (current != null ? current.GetType().Name : "none");
            StringBuilder text = new StringBuilder("list '");
            text.Append(string.Join("','", TextListScreen.tabLabels)).Append("'");
            text.Append(list.compact ? " compact" : "").Append(TextListScreen.wideMode ? " wide" : "").Append(TextListScreen.pagedScroll ? " paged" : "");
            text.Append(" tab ").Append(TextListScreen.tab);
            for (int p = 0; p < list.tabEntries.Length; p++)
                text.Append(" | page ").Append(p).Append(' ').Append(Rows(list.tabEntries[p]));
            if (list.tabFallbacks != null)
                text.Append(" | fallbacks ").Append(Rows(list.tabFallbacks));
            for (int p = 0; list.tabCommands != null && p < list.tabCommands.Length; p++)
                if (list.tabCommands[p] != null)
                    text.Append(" | command ").Append(p).Append(' ').Append(Row(list.tabCommands[p]));
            return text.ToString();
        }
    }
}
