using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The farm's replies, stock, shop rows and visits (FarmScreen and its actions and rows): the
    // tests set a farm up with short lines, send the farm's requests through the game's own
    // builders and actions to the game-server peer, hand its replies to the item reply handler
    // through the dispatcher, and read the farm back as one line of text.
    public static class FarmRepliesProbe
    {
        // Hands the shared transport's messages to the dispatcher; connection outcomes are kept
        // out of the login flow.
        sealed class FarmListener : NetListener
        {
            public int handled;
            public void OnMessage(NetMessage message)
            {
                handled++;
                MessageDispatcher.GetInstance().HandleMessage(message);
            }
            public void OnConnectFailed() { }
            public void OnConnectionLost() { }
            public void OnConnected() { }
        }

        static FarmListener listener;

        // ---- Set-up ----

        // An empty farm of player 7 on map 24, no data records, no pictures.
        public static void ResetFarm()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
            {
                player = new GameCharacter();
                GameSettings.Player = player;
            }
            player.counters = new int[] { 0, 0, 0 };
            FarmScreen screen = FarmScreen.GetInstance();
            screen.pendingVisits = null;
            screen.fullSetup = false;
            FarmScreen.ownerId = player.id;
            FarmScreen.seeds = new ObjectList();
            FarmScreen.items = new ObjectList();
            FarmScreen.goods = new ObjectList();
            FarmScreen.produce = null;
            FarmScreen.cells = new ObjectList();
            FarmScreen.animals = new ObjectList();
            FarmScreen.troughSpotsA = new ObjectList();
            FarmScreen.troughSpotsB = new ObjectList();
            FarmScreen.thrownFeed = new ObjectList[] { new ObjectList(), new ObjectList() };
            FarmScreen.extraColumnsA = 0;
            FarmScreen.extraColumnsB = 0;
            GameController.FloatingTexts = new ObjectList();
            GameController.MessageBox = new Game.Screens.MessageBox();
            GameController.ActiveDialog = null;
            if (GameController.BackCommand == null)
                GameController.BackCommand = SoftCommand.CreateWithId(GameTexts.BackLabel, -1);
            DataTables.IconRefs = new ObjectList();
            DataTables.Items = new MapObjectType[0];
            DataTables.TableRecords = new ObjectList();
            DataTables.FrameTable = new FrameRegion[0];
            DataTables.ItemImages = new GameImage[0];
            FieldEntity.SelectedItem = -1;
            GuardEntity.SelectedItem = -1;
            GuardEntity.ChaseVisitors = 0;
            GuardEntity.Count = 0;
            World.selectedObject = null;
            World.objects = new ObjectList();
            World.mapId = 24;
            World.cellGraphics = null;
            World.mapWidth = 0;
            // The saved place the way home carries (none saved: -1, -1).
            World.savedX = -1;
            World.savedY = -1;
        }

        // One set-up line after another, ';' between them:
        //   player ID | map ID | owner ID | balance INDEX VALUE | guards N | alerted 0|1
        //   seed|item|goods|produce ID COUNT     (produce first makes the produce list)
        //   template ID CATEGORY KIND PRICEA PRICEB FORSALE
        //   crop ID GROWHOURS AMOUNT UNITVALUE PRICEA PRICEB   (named "crop<ID>")
        //   kind KIND GROUP SELLVALUE ANIMALICON PRODUCEICON   (named "kind<KIND>")
        //   cell SEED TILEX TILEY | animal ID KIND PRODUCE | feed LIST | trough LIST X Y KIND
        //   anchor GROUP X Y (the group's trough anchor) | feeds GROUP2 GUARD (the chosen feeds)
        public static void Setup(string lines)
        {
            ResetFarm();
            foreach (string raw in lines.Split(';'))
            {
                string[] w = raw.Trim().Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
                if (w.Length == 0)
                    continue;
                int[] v = new int[w.Length - 1];
                for (int i = 1; i < w.Length; i++)
                    v[i - 1] = int.Parse(w[i]);
                switch (w[0])
                {
                case "player": GameSettings.Player.id = v[0]; FarmScreen.ownerId = v[0]; break;
                case "map": World.mapId = v[0]; break;
                case "owner": FarmScreen.ownerId = v[0]; break;
                case "balance": GameSettings.Player.counters[v[0]] = v[1]; break;
                case "guards": GuardEntity.Count = (byte)v[0]; break;
                case "alerted": GuardEntity.ChaseVisitors = (byte)v[0]; break;
                case "seed": FarmScreen.seeds.Add(Entry(v[0], v[1], "crop" + v[0])); break;
                case "item": FarmScreen.items.Add(Entry(v[0], v[1], "template" + v[0])); break;
                case "goods": FarmScreen.goods.Add(Entry(v[0], v[1], null)); break;
                case "produce":
                    if (FarmScreen.produce == null)
                        FarmScreen.produce = new ObjectList();
                {
                    // Its unit value from its crop, as the stock reply sets it.
                    KeyedEntry entry = Entry(v[0], v[1], "produce" + v[0]);
                    MapObjectType crop = DataTables.FindB(v[0]);
                    entry.value[0] = crop != null ? crop.valueB : 0;
                    FarmScreen.produce.Add(entry);
                }
                    break;
                case "template": AddTemplate(v[0], v[1], v[2], v[3], v[4], v[5] != 0); break;
                case "crop": AddCrop(v[0], v[1], v[2], v[3], v[4], v[5]); break;
                case "kind": AddKind(v[0], v[1], v[2], v[3], v[4]); break;
                case "cell": AddCell(v[0], v[1], v[2]); break;
                case "animal":
                {
                    MapEntity animal = new MapEntity(100 + 24 * v[0], 60, v[0], v[1]);
                    animal.Kind = (sbyte)v[1];
                    animal.StateValue = v[2];
                    FarmScreen.animals.Add(animal);
                    World.objects.Add(animal);
                    break;
                }
                case "feed": FarmScreen.thrownFeed[v[0]].Add(new FeedPiece(10, 10, 0, 0, 0, 10)); break;
                case "anchor":
                    if (v[0] == 1)
                        FollowerActor.TroughAnchor = new SlotEntry(v[1], v[2]);
                    else
                        FieldEntity.TroughAnchor = new SlotEntry(v[1], v[2]);
                    break;
                case "feeds": FieldEntity.SelectedItem = (short)v[0]; GuardEntity.SelectedItem = (short)v[1]; break;
                case "trough": (v[0] == 1 ? FarmScreen.troughSpotsA : FarmScreen.troughSpotsB).Add(new SlotEntry(v[1], v[2], v[3])); break;
                default: throw new ArgumentException("no set-up line " + w[0]);
                }
            }
        }

        static KeyedEntry Entry(int id, int count, string name)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)id;
            entry.count = count;
            entry.title = name;
            return entry;
        }

        public static void AddTemplate(int id, int category, int kind, int priceA, int priceB, bool forSale)
        {
            IconRef template = new IconRef();
            template.value = (short)id;
            template.text = "template" + id;
            template.first = (sbyte)category;
            template.second = (sbyte)kind;
            template.extra1 = (short)priceA;
            template.extra2 = (short)priceB;
            template.flag = forSale;
            template.iconId = -1;
            DataTables.IconRefs.Add(template);
        }

        static void AddCrop(int id, int growHours, int amount, int unitValue, int priceA, int priceB)
        {
            MapObjectType crop = new MapObjectType();
            crop.id = (short)id;
            crop.name = "crop" + id;
            crop.valueC = (short)growHours;
            crop.valueA = (short)amount;
            crop.valueB = (short)unitValue;
            crop.extra[0] = (short)priceA;
            crop.extra[1] = (short)priceB;
            crop.frames = null;
            MapObjectType[] crops = new MapObjectType[DataTables.Items.Length + 1];
            Array.Copy(DataTables.Items, crops, DataTables.Items.Length);
            crops[crops.Length - 1] = crop;
            DataTables.Items = crops;
        }

        static void AddKind(int kind, int group, int sellValue, int animalIcon, int produceIcon)
        {
            TableRecord record = new TableRecord();
            record.Id = (sbyte)kind;
            record.name = "kind" + kind;
            record.secondText = "about kind" + kind;
            record.AnchorKind = (sbyte)group;
            record.extraA = (short)sellValue;
            record.extraB = (short)animalIcon;
            record.extraC = (short)produceIcon;
            record.Pair[0] = 100 + kind;
            record.Pair[1] = kind;
            record.TimeLimit = 2;
            DataTables.TableRecords.Add(record);
        }

        static void AddCell(int seed, int tileX, int tileY)
        {
            TimedMapItem cell = new TimedMapItem();
            cell.recordId = seed;
            cell.tileX = tileX;
            cell.tileY = tileY;
            cell.x = tileX * 24 + 12;
            cell.y = tileY * 24 + 18;
            FarmScreen.cells.Add(cell);
        }

        // ---- The peer ----

        // The shared transport to the peer, its messages handed to the dispatcher, the item
        // reply handler installed; true once the connection is up.
        public static string Connect(int port)
        {
            listener = new FarmListener();
            TransportProbe.ConnectShared(port);
            NetTransport.GetInstance().SetListener(listener);
            ItemMessageHandler.Install();
            NetTransport transport = NetTransport.GetInstance();
            for (int waited = 0; waited < 5000 && !transport.IsConnected(); waited += 10)
            {
                transport.ProcessQueuedMessage();
                System.Threading.Thread.Sleep(10);
            }
            transport.ProcessQueuedMessage();
            return transport.IsConnected() ? "connected" : "not connected";
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SetListener(MessageDispatcher.GetInstance());
        }

        // Hands the next `count` replies to the dispatcher, waiting up to a few seconds for them;
        // the number handled. A count of 0 waits a moment for a reply that should not come.
        public static string Receive(int count)
        {
            NetTransport transport = NetTransport.GetInstance();
            int start = listener.handled;
            if (count == 0)
            {
                transport.WaitForIncoming(1, 200);
                while (transport.IncomingCount > 0)
                    transport.ProcessQueuedMessage();
            }
            for (int waited = 0; listener.handled - start < count && waited < 5000; waited += 5)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 5);
                transport.ProcessQueuedMessage();
            }
            return (listener.handled - start).ToString();
        }

        // One of the farm's requests, through the game's own actions and builders:
        //   farm OWNER (61) | buy1 ID AMOUNT | buy2 ID AMOUNT (62) | sell ID (63)
        //   plant CELL SEED (64) | use ITEM TARGET (UseEntryById: "used" or "not used")
        //   harvest CELL (66) | plot (69) | plotchoice CURRENCY (70) | animal1 KIND | animal2 KIND (71)
        //   sellanimal ANIMAL (72) | confirm CODE (73) | collect ANIMAL (74) | stock (60)
        public static string Send(string call, int[] a)
        {
            ItemRequests requests = ItemRequests.GetInstance();
            switch (call)
            {
            case "stock": requests.SendCmd60(); break;
            case "farm": requests.SendCmd61(a[0]); break;
            case "buy1": new BuyFirstCurrencyAction(a[0], a[1]).Run(); break;
            case "buy2": new BuySecondCurrencyAction(a[0], a[1]).Run(); break;
            case "sell": new SellConfirmAction((short)a[0]).Run(); break;
            case "plant": requests.SendCmd64(FarmScreen.ownerId, a[0], a[1]); break;
            case "use": return FarmScreen.UseEntryById(a[0], a[1]) ? "used" : "not used";
            case "harvest": requests.SendCmd66(FarmScreen.ownerId, a[0]); break;
            case "plot": requests.SendCmd69(FarmScreen.ownerId); break;
            case "plotchoice": requests.SendCmd70(FarmScreen.ownerId, a[0]); break;
            case "animal1": new AnimalBuyFirstCurrencyAction(DataTables.FindC(a[0])).Run(); break;
            case "animal2": new AnimalBuySecondCurrencyAction(DataTables.FindC(a[0])).Run(); break;
            case "sellanimal": requests.SendCmd72(FarmScreen.ownerId, a[0]); break;
            case "confirm": new ServerCodeAction((sbyte)a[0]).Run(); break;
            case "collect": new ProduceCollectAction(FarmScreen.FindAnimal(a[0])).Run(); break;
            default: throw new ArgumentException("no request " + call);
            }
            return "sent";
        }

        // Runs the message box's command at that place (its action or its listener).
        public static void ChooseBoxCommand(int index)
        {
            GameController.MessageBox.Commands[index].Execute();
        }

        // A reply handed straight to the dispatcher (the item reply handler installed).
        public static void Deliver(int command, sbyte[] body)
        {
            ItemMessageHandler.Install();
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
        }

        // ---- Visits ----

        // Steps of a visit, ',' between them, on a transport that sends nothing (its requests
        // stay queued): trough GROUP INDEX (the trough's tile trigger), take CELL (a take the
        // visitor recorded), flush (leaving), cancel (caught). The requests queued and what the
        // visit holds afterwards.
        public static string Visit(string steps)
        {
            ClearQueued();
            FarmScreen screen = FarmScreen.GetInstance();
            foreach (string raw in steps.Split(','))
            {
                string[] w = raw.Trim().Split(' ');
                switch (w[0])
                {
                case "trough":
                {
                    int group = int.Parse(w[1]);
                    screen.CollectAtSpot(group, int.Parse(w[2]), group == 1 ? FarmScreen.troughSpotsA : FarmScreen.troughSpotsB);
                    break;
                }
                case "take":
                    if (screen.pendingVisits == null)
                        screen.pendingVisits = new ObjectList();
                    screen.pendingVisits.Add(new HarvestSendAction(int.Parse(w[1])));
                    break;
                case "flush": screen.FlushPendingVisits(); break;
                case "cancel": screen.CancelPendingVisits(); break;
                default: throw new ArgumentException("no visit step " + w[0]);
                }
            }
            List<string> produce = new List<string>();
            for (int i = 0; i < FarmScreen.animals.Count(); i++)
                produce.Add(((MapEntity)FarmScreen.animals.Get(i)).StateValue.ToString());
            return "sent [" + string.Join("; ", HandlerProbe.Queued()) + "] recorded " + (screen.pendingVisits == null ? "none" : screen.pendingVisits.Count().ToString()) +
                   " alerted " + GuardEntity.ChaseVisitors + " produce [" + string.Join(",", produce.ToArray()) + "] floating " + FloatingLabels() +
                   " feeds " + FieldEntity.SelectedItem + "/" + GuardEntity.SelectedItem;
        }

        static string FloatingLabels()
        {
            List<string> texts = new List<string>();
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText floating = (FloatingText)GameController.FloatingTexts.Get(i);
                texts.Add(floating.text + "@" + floating.x + "," + floating.y);
            }
            return "[" + string.Join(", ", texts.ToArray()) + "]";
        }

        // ---- Reading back ----

        // "owner O | seeds [...] | produce [...] | items [...] | goods [...] | balances a/b/c |
        // cells [...] | animals [...] | floating [...] | box ..." (lists of "id:count name").
        public static string Farm()
        {
            StringBuilder text = new StringBuilder("owner ").Append(FarmScreen.ownerId);
            text.Append(" | seeds ").Append(Entries(FarmScreen.seeds));
            text.Append(" | produce ").Append(FarmScreen.produce == null ? "none" : Entries(FarmScreen.produce));
            text.Append(" | items ").Append(Entries(FarmScreen.items));
            text.Append(" | goods ").Append(Entries(FarmScreen.goods));
            int[] b = GameSettings.Player.counters;
            text.Append(" | balances ").Append(b[0]).Append('/').Append(b[1]).Append('/').Append(b[2]);
            text.Append(" | cells ");
            text.Append(FarmScreen.cells == null ? "none" : "[");
            for (int i = 0; FarmScreen.cells != null && i < FarmScreen.cells.Count(); i++)
            {
                TimedMapItem cell = (TimedMapItem)FarmScreen.cells.Get(i);
                text.Append(i == 0 ? "" : ", ").Append(cell.recordId);
                if (cell.recordId != -1)
                    text.Append(" min ").Append(cell.elapsedMinutes).Append(" vig ").Append(cell.percent).Append(" taken ").Append(cell.stage)
                        .Append(" stage ").Append(cell.cropStage).Append(cell.markerA ? " careA" : "").Append(cell.markerB ? " careB" : "");
            }
            text.Append(FarmScreen.cells == null ? "" : "]").Append(" | animals [");
            for (int i = 0; i < FarmScreen.animals.Count(); i++)
            {
                MapEntity animal = (MapEntity)FarmScreen.animals.Get(i);
                text.Append(i == 0 ? "" : ", ").Append(animal.id).Append(':').Append(animal.Kind);
            }
            text.Append("] | floating [");
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText floating = (FloatingText)GameController.FloatingTexts.Get(i);
                text.Append(i == 0 ? "" : ", ").Append(floating.text).Append('@').Append(floating.x).Append(',').Append(floating.y)
                    .Append(floating.picture != null ? " icon" : "");
            }
            text.Append("] | ").Append(Box());
            return text.ToString();
        }

        static string Entries(ObjectList list)
        {
            StringBuilder text = new StringBuilder("[");
            for (int i = 0; list != null && i < list.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)list.Get(i);
                text.Append(i == 0 ? "" : ", ").Append(entry.id).Append(':').Append(entry.count);
                if (!string.IsNullOrEmpty(entry.title))
                    text.Append(' ').Append(entry.title);
                if (entry.value[0] != 0)
                    text.Append(" at ").Append(entry.value[0]);
            }
            return text.Append(']').ToString();
        }

        // "box 'text' [labels]" while the message box is up, else "no box".
        public static string Box()
        {
            Game.Screens.MessageBox box = GameController.MessageBox;
            if (box == null || GameController.ActiveDialog != box)
                return "no box";
            StringBuilder text = new StringBuilder("box '").Append(box.text).Append("' [");
            for (int i = 0; box.Commands != null && i < box.Commands.Length; i++)
                text.Append(i == 0 ? "" : ", ").Append(box.Commands[i] == null ? "-" : box.Commands[i].Label);
            return text.Append(']').ToString();
        }

        // ---- Rows ----

        // The detail lines of the shop's rows for a selection: the first page (seeds, then the
        // animal kinds), the sell page (produce, then goods) and the storage page (seeds, then
        // items); "page: lines" of the row that took the selection, "-" when none did.
        public static string DetailLines(string page, int selected)
        {
            FarmScreen screen = FarmScreen.GetInstance();
            // The lines are measured with the message font; made without drawing here.
            if (GameController.Font10 == null)
                GameController.Font10 = new RecordingFont(10) { draw = false };
            ObjectList rows = new ObjectList();
            if (page == "shop")
            {
                for (int i = 0; i < DataTables.Items.Length; i++)
                    rows.Add(new SeedShopRow(FarmShopTexts.buyText, new SeedBuyPromptAction(screen, DataTables.Items[i].id), i));
                for (int i = 0; i < DataTables.TableRecords.Count(); i++)
                    rows.Add(new AnimalShopRow(FarmShopTexts.buyText, new AnimalBuyMenuAction(screen, (TableRecord)DataTables.TableRecords.Get(i)), (TableRecord)DataTables.TableRecords.Get(i), i));
            }
            else if (page == "sell")
                rows = screen.BuildSellList();
            else if (page == "items")
                rows = screen.BuildItemShopList();
            else
            {
                for (int i = 0; i < FarmScreen.seeds.Count(); i++)
                    rows.Add(new SeedStorageRow("", new StorageNoAction(), i));
                for (int i = 0; i < FarmScreen.items.Count(); i++)
                    rows.Add(new ItemStorageRow("", new StorageNoAction(), i));
            }
            TextListScreen.lines.Clear();
            TextListScreen.selected = selected;
            TextListScreen.linesWanted = true;
            int takers = 0;
            for (int i = 0; i < rows.Count(); i++)
            {
                bool wanted = TextListScreen.linesWanted;
                ((SoftCommand)rows.Get(i)).Update();
                if (wanted && !TextListScreen.linesWanted)
                    takers++;
                TextListScreen.linesWanted = true;
            }
            TextListScreen.linesWanted = false;
            if (takers == 0)
                return "-";
            List<string> lines = new List<string>();
            for (int i = 0; i < TextListScreen.lines.Count(); i++)
                lines.Add(((TextElement)TextListScreen.lines.Get(i)).text);
            return (takers > 1 ? takers + " rows: " : "") + string.Join(" / ", lines.ToArray());
        }

        // The rows' labels of a page, as OpenShop and OpenStorage build them.
        public static string Labels(string page)
        {
            FarmScreen screen = FarmScreen.GetInstance();
            ObjectList rows = page == "items" ? screen.BuildItemShopList() : screen.BuildSellList();
            List<string> labels = new List<string>();
            for (int i = 0; i < rows.Count(); i++)
                labels.Add(((SoftCommand)rows.Get(i)).GetType().Name + " '" + ((SoftCommand)rows.Get(i)).Label + "'");
            return string.Join(", ", labels.ToArray());
        }

        // The number keyboard's text for a purchase of kind 0 (a seed) or 4 (an item): the
        // message box it opens ("no box" when none).
        public static string EnterAmount(int kind, int id, string text)
        {
            GameController.HideMessageBox();
            new QuantityInput(id, kind).OnTextEntered(text);
            return Box();
        }

        // The shop (on map 25) or the storage (elsewhere) opened over the farm, then a sale's
        // reply for the id: where the list is afterwards ("list: tab TITLE, rows LABELS" while
        // the grid is current, else "screen NAME"), and the message box.
        public static string SaleWithListOpen(int id)
        {
            // The grid screen's metrics and fonts at scale 1, as its own tests set them.
            TextListProbe.UseScale(1);
            FarmScreen screen = FarmScreen.GetInstance();
            screen.Show();
            if (World.mapId == FarmScreen.ShopMap)
                screen.OpenShop();
            else
                screen.OpenStorage();
            TextListScreen list = TextListScreen.GetInstance();
            list.MoveSelection(1);
            sbyte[] body = new sbyte[10];
            body[3] = 9;
            body[7] = 50;
            body[8] = (sbyte)(id >> 8);
            body[9] = (sbyte)id;
            Deliver(63, body);
            return ListState() + " | " + Box();
        }

        static string ListState()
        {
            TextListScreen list = TextListScreen.Instance;
            if (list == null || !GameController.IsCurrent(list))
                return "screen " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name);
            ObjectList rows = list.tabEntries[TextListScreen.tab];
            List<string> labels = new List<string>();
            for (int i = 0; i < rows.Count(); i++)
                labels.Add(rows.Get(i).GetType().Name);
            return "list: tab " + TextListScreen.tabLabels[TextListScreen.tab] + ", rows " + string.Join(" ", labels.ToArray()) + ", back to " +
                   (TextListScreen.previousScreen == null ? "none" : TextListScreen.previousScreen.GetType().Name);
        }

        // The requests waiting on the shared transport (nothing is connected), oldest first.
        public static string Queued() { return "[" + string.Join("; ", HandlerProbe.Queued()) + "]"; }

        // Drops what is queued on the shared transport.
        public static void ClearQueued()
        {
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
        }
    }
}

namespace GameTests
{
    // Fuzz target of the farm's replies (mirel-managed-fuzz FarmReplyFuzz): the first byte
    // chooses the reply (60 to 79) and the map (the own farm, the visited one, the shop side or
    // another), the rest is the body, handed to the item reply handler over a small farm (two
    // cells, two animals, seeds, items, produce and goods, their records). Whatever the body, the
    // handler must not raise, the farm's lists hold no null, an owned seed or item never stays
    // at a count of 0 or less, and the player keeps its three balances.
    public static class FarmReplyFuzz
    {
        static readonly int[] maps = { 24, 53, 25, 3 };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            int choice = input[0] & 0xFF;
            int command = 60 + choice % 20;
            int map = maps[(choice / 20) % maps.Length];
            FarmRepliesProbe.Setup("player 7; balance 1 500; crop 3 1 6 10 20 2; kind 51 1 40 -1 -1; kind 52 2 30 -1 -1; template 130 4 5 12 3 1;" +
                                   " seed 3 2; item 130 1; produce 3 4; goods 300 2; cell 3 0 0; cell -1 0 1; animal 0 51 2; animal 1 52 0;" +
                                   " trough 1 48 96 51; anchor 1 48 96; map " + map);
            FarmRepliesProbe.ClearQueued();
            sbyte[] body = new sbyte[input.Length - 1];
            Array.Copy(input, 1, body, 0, body.Length);
            ItemMessageHandler.Install();
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)command, body));
            foreach (ObjectList list in new ObjectList[] { FarmScreen.seeds, FarmScreen.items, FarmScreen.produce, FarmScreen.goods, FarmScreen.cells, FarmScreen.animals })
                for (int i = 0; list != null && i < list.Count(); i++)
                    if (list.Get(i) == null)
                        throw new Exception("A null in the farm's lists after reply " + command);
            foreach (ObjectList list in new ObjectList[] { FarmScreen.seeds, FarmScreen.items })
                for (int i = 0; i < list.Count(); i++)
                    if (((KeyedEntry)list.Get(i)).count <= 0 && command != 60)
                        throw new Exception("An owned entry at a count of " + ((KeyedEntry)list.Get(i)).count + " after reply " + command);
            if (GameSettings.Player == null || GameSettings.Player.counters.Length != 3)
                throw new Exception("The player's balances are gone after reply " + command);
            return command * 4 + (choice / 20) % maps.Length;
        }

        static sbyte[] Seed(int choice, params int[] body)
        {
            sbyte[] seed = new sbyte[body.Length + 1];
            seed[0] = (sbyte)choice;
            for (int i = 0; i < body.Length; i++)
                seed[i + 1] = (sbyte)body[i];
            return seed;
        }

        // One body of each reply as the server sends it (choice = reply - 60 on the own farm).
        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                Seed(0, 1, 3, 0, 2, 1, 4, 0, 5, 0, 0, 1, 244, 2, 3, 1, 0, 130, 0, 1, 0),
                Seed(1, 0, 0, 0, 7, 2, 3, 0, 30, 90, 0, 1, 0, 1, -1, 1, 51, 0, 0, 2, 88, 70, 0, 2, 0, 1, 0, 1, 2),
                Seed(1, -1, -1, -1, -1, 3, 4),
                Seed(2, 0, 3, 2, 0, 0, 1, 200, 1),
                Seed(3, 0, 0, 0, 35, 0, 0, 2, 35, 0, 3),
                Seed(4, 0, 0, 0, 7, 1, 3),
                Seed(5, 0, 0, 130),
                Seed(6, 0, 0, 6),
                Seed(7, 0, 0, 0, 1),
                Seed(9, 0, 2, 0x61, 0x62),
                Seed(10, 0, 0, 0, 7, 0, 0, 1, 1, 1, 0, 1, 0x61),
                Seed(11, 51, 0, 0, 1, 144, 1),
                Seed(12, 0, 0, 1, 0x61),
                Seed(13, 0, 0, 0, 7, 0, 0, 0, 2, 28),
                Seed(14, 0, 0, 2),
                Seed(18, 0, 3, 0, 60, 80, 0, 0, 1, 0),
                Seed(19, 1, 52, 0, 0, 1, 0, 50, 0, 0, 0, 1, 0),
            };
        }
    }
}
