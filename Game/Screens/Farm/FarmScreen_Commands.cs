using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm screen's menu, its command handlers, the popups built for a cell, an animal or
    // the trough, and the requests they send.
    public partial class FarmScreen
    {
        // The request builders; tests may put their own.
        internal static ItemRequests itemRequests;
        internal static ItemRequests Items { get { return itemRequests ?? ItemRequests.GetInstance(); } }
        internal static GameRequests gameRequests;
        internal static GameRequests Games { get { return gameRequests ?? GameRequests.GetInstance(); } }

        // Care tour, plant several cells, care for several cells, the messages, reload.
        void BuildMenu()
        {
            menuEntries = new ObjectList();
            menuEntries.Add(new SoftCommand(FarmTexts.careTourMenuText, (sbyte)10));
            menuEntries.Add(new SoftCommand(FarmTexts.plantMarkMenuText, (sbyte)8));
            menuEntries.Add(new SoftCommand(FarmTexts.careMarkMenuText, (sbyte)9));
            menuEntries.Add(GameScreen.GetInstance().messagesCommand);
            menuEntries.Add(new SoftCommand(FarmTexts.reloadLabel, (sbyte)0, this));
        }

        static PopupMenu Popup()
        {
            if (GameController.PopupMenu == null)
                GameController.PopupMenu = new PopupMenu();
            return GameController.PopupMenu;
        }

        // The popup at the bottom centre with the usual cell size.
        static void ShowPopup(ObjectList rows)
        {
            int w = ScreenBase.softBarSize + 10;
            Popup().ShowAt(rows, GameController.CenterX, GameController.ScreenHeight - w - 10, w, w);
        }

        static string CountLabel(string name, int count)
        {
            return (name ?? "") + FarmTexts.countOpenText + count + FarmTexts.countCloseText;
        }

        static IconRef TemplateOf(KeyedEntry entry)
        {
            return entry == null ? null : FindItemTemplate(entry.id);
        }

        static KeyedEntry EntryAt(ObjectList list, int index)
        {
            return list != null && index >= 0 && index < list.Count() ? list.Get(index) as KeyedEntry : null;
        }

        static bool TutorialShownInactive()
        {
            return GameController.Guide is TutorialGuide && !TutorialGuide.Active;
        }

        public override void OnCommand(int id)
        {
            switch (id)
            {
                case 0:
                    ActOnCursorCell();
                    break;
                case 1:
                    if (OnFarmMap() && GuardEntity.ChaseVisitors != 0)
                        break;
                    if (TutorialShownInactive())
                        break;
                    Popup().ShowSlidePanel(menuEntries, 0);
                    break;
                case 2:
                    ShowAnimalMenu();
                    break;
                case 3:
                    ShowTroughFeedMenu();
                    break;
                case 5:
                    EndMarking();
                    break;
                case 8:
                    tourActive = false;
                    LeftCommand = MiddleCommand = RightCommand = null;
                    tourIndex = 0;
                    MapCamera.manual = false;
                    break;
                case 9:
                    tourIndex++;
                    OnMenuItem(10);
                    break;
                case 51:
                case 52:
                    Items.SendCmd70(ownerId, id == 51 ? 1 : 2);
                    RequestFarm(ownerId, true);
                    break;
                case 53:
                    StartWork(0, -1);
                    GameController.HideMessageBox();
                    break;
                case 54:
                    FlushPendingVisits();
                    break;
            }
        }

        public override void OnListenerCommand(int id, int sub)
        {
            switch (id)
            {
                case 0:
                    RequestReload();
                    break;
                case 1:
                case 2:
                    Items.SendCmd70(ownerId, id);
                    refreshStamp = Now();
                    RequestFarm(ownerId, true);
                    break;
                case 3:
                    MapEntity sold = World.selectedObject as MapEntity;
                    if (sold != null)
                    {
                        GameController.HideMessageBox();
                        Items.SendCmd72(ownerId, sold.id);
                    }
                    break;
                case 5:
                {
                    MapEntity animal = World.selectedObject as MapEntity;
                    KeyedEntry entry = EntryAt(items, sub);
                    if (animal == null || entry == null)
                        break;
                    TableRecord record = DataTables.FindC(animal.Kind);
                    ThrowFeed(entry, record != null && record.AnchorKind == 1 ? 0 : 1);
                    break;
                }
                case 6:
                {
                    MapEntity animal = World.selectedObject as MapEntity;
                    KeyedEntry entry = EntryAt(items, sub);
                    if (animal != null && entry != null)
                        UseItemOnAnimal(TemplateOf(entry), entry.id, animal);
                    break;
                }
                case 7:
                {
                    KeyedEntry entry = EntryAt(items, sub);
                    if (entry == null)
                        break;
                    if (entry.count > 0)
                        UseItemOnCell(entry);
                    else
                        GameController.ShowMessage(FarmTexts.itemMissingText + entry.title);
                    break;
                }
                case 8:
                    FlushPendingVisits();
                    break;
            }
        }

        public override void OnMenuItem(int id)
        {
            switch (id)
            {
                case 8:
                    ShowSeedPickMenu();
                    break;
                case 9:
                    careMarkMode = true;
                    StartMarking(0);
                    break;
                case 10:
                    tourActive = true;
                    while (tourIndex < animals.Count())
                    {
                        MapEntity animal = animals.Get(tourIndex) as MapEntity;
                        if (animal != null && TourStep(animal))
                            return;
                        tourIndex++;
                    }
                    OnCommand(8);
                    GameController.ShowMessage(FarmTexts.tourDoneMessage);
                    break;
            }
        }

        public override void OpenMenu()
        {
            OnCommand(1);
        }

        public override void Refresh()
        {
            RequestReload();
        }

        public void RequestReload()
        {
            GameController.ShowLoading();
            Games.SendCmdM1(8);
        }

        public void RequestFarm(int owner, bool full)
        {
            fullSetup = full;
            Items.SendCmd61(owner);
        }

        public void RequestPlotPurchase()
        {
            GameController.ShowMessage(FarmTexts.plotWaitText);
            Items.SendCmd69(ownerId);
        }

        public void PlantSeed(int seedIndex, int cellIndex)
        {
            if (GameController.TutorialFlag)
                TutorialGuide.ResumeThirdLesson();
            KeyedEntry seed = EntryAt(seeds, seedIndex);
            if (seed == null)
                return;
            Items.SendCmd64(ownerId, cellIndex, seed.id);
        }

        // The animal's purchase in either currency (its two prices).
        public void OpenChoiceMenu(TableRecord kind)
        {
            GameController.ShowAmountChoice(kind.Pair[0], kind.Pair[1], new AnimalBuyFirstCurrencyAction(kind), new AnimalBuySecondCurrencyAction(kind), null);
        }

        public void ConfirmWithId(int id)
        {
            GameController.ShowMessageWithAction(FarmTexts.farmConfirmText, new SellConfirmAction((short)id));
        }

        // ---- Acting on cells ----

        public void ActOnCursorCell()
        {
            int i = CellIndexAt(cursor);
            if (i == CellCount())
            {
                RequestPlotPurchase();
                return;
            }
            TimedMapItem cell = CellAt(i);
            if (cell != null && cell.recordId == -1)
            {
                if (cell.groundCode != groundCodes[1])
                    ShowCellMenu(cell);
                else
                    ShowSeedMenu();
                return;
            }
            ActOnPlantedCell();
        }

        public void ActOnPlantedCell()
        {
            if (World.mapId == 25)
                return;
            int i = CellIndexAt(cursor);
            if (i == CellCount())
            {
                RequestPlotPurchase();
                return;
            }
            TimedMapItem cell = CellAt(i);
            if (cell == null)
                return;
            if (cell.recordId == -1)
                ShowSeedMenu();
            else if (cell.cropStage == 5)
                HarvestCell();
            else
                ShowCellMenu(cell);
        }

        public void ShowCellMenu(TimedMapItem cell)
        {
            bool growing = cell.recordId != -1 && cell.cropStage < 6;
            if (growing && cell.groundCode == 36)
                RunOrQueue(new CellAutoWaterAction());
            if (cell.recordId == -1 || cell.cropStage >= 6)
                RunOrQueue(new CellClearAction(cell));
            int index = CellIndexAt(cursor);
            if (!growing || CellAt(index) == null)
                return;
            // The care needs are served when items are owned; the popup (watering, clearing,
            // the owned care items) is offered either way.
            if (items.Count() > 0)
            {
                if (cell.markerA)
                    UseCareItem(cell, index, 7);
                if (cell.markerB)
                    UseCareItem(cell, index, 3);
            }
            if (workKind != -1)
                return;
            ObjectList rows = new ObjectList();
            rows.Add(new CellWaterRow(FarmTexts.cellWaterText, new CellWaterAction(this, cell)));
            rows.Add(new CellClearRow(FarmTexts.cellClearText, new CellClearMenuAction(this, cell)));
            for (int k = 0; k < items.Count(); k++)
            {
                KeyedEntry entry = items.Get(k) as KeyedEntry;
                IconRef template = TemplateOf(entry);
                if (template != null && TemplateCategory(template) == 0)
                    rows.Add(new CareItemRow(CountLabel(template.text, entry.count), (sbyte)7, (sbyte)k, this, template));
            }
            ShowPopup(rows);
        }

        public void ShowSeedMenu()
        {
            if (seeds.Count() == 0)
            {
                GameController.ShowMessage(FarmTexts.noSeedsText);
                return;
            }
            int w = ScreenBase.softBarSize + 10;
            ObjectList rows = new ObjectList();
            for (int k = 0; k < seeds.Count(); k++)
            {
                KeyedEntry seed = seeds.Get(k) as KeyedEntry;
                if (seed == null)
                    continue;
                if (GameController.Font6 != null && seed.title != null)
                    w = System.Math.Max(w, GameController.Font6.MeasureString(seed.title) + 20);
                rows.Add(new SeedStockRow("", new SeedPlantAction(k, this), seed));
            }
            Popup().ShowAt(rows, GameController.CenterX, GameController.ScreenHeight - w - 10, w, ScreenBase.softBarSize + 30);
        }

        public void ShowSeedPickMenu()
        {
            ObjectList rows = new ObjectList();
            for (int k = 0; k < seeds.Count(); k++)
            {
                KeyedEntry seed = seeds.Get(k) as KeyedEntry;
                if (seed != null)
                    rows.Add(new SeedPickRow(CountLabel(seed.title, seed.count), new SeedPickAction(k), seed));
            }
            ShowPopup(rows);
        }

        // ---- Animals and feed ----

        public void ShowAnimalMenu()
        {
            MapEntity animal = World.selectedObject as MapEntity;
            if (animal == null)
                return;
            animal = FindAnimal(animal.id) ?? animal;
            TableRecord record = DataTables.FindC(animal.Kind);
            if (record == null || workKind != -1)
                return;
            int group = record.AnchorKind;
            ObjectList rows = new ObjectList();
            for (int k = 0; k < items.Count(); k++)
            {
                KeyedEntry entry = items.Get(k) as KeyedEntry;
                IconRef template = TemplateOf(entry);
                if (template == null)
                    continue;
                int category = TemplateCategory(template), kind = TemplateKind(template);
                if (kind != 5 && category != 0 && (category == group || category == 101 || (category == 100 && group != 4)))
                    rows.Add(new AnimalCareRow(CountLabel(template.text, entry.count), new AnimalCareAction(template, entry), template));
            }
            for (int k = 0; k < items.Count(); k++)
            {
                KeyedEntry entry = items.Get(k) as KeyedEntry;
                IconRef template = TemplateOf(entry);
                if (template == null || TemplateCategory(template) != group || TemplateKind(template) != 5 || (group != 4 && group != 1))
                    continue;
                rows.Add(new AnimalFeedRow(CountLabel(template.text, FeedCount(entry, group == 4 ? 1 : 0)), new AnimalFeedAction(template, record, entry), template));
            }
            rows.Add(new AnimalSellRow(FarmShopTexts.sellText, this));
            ShowPopup(rows);
        }

        // Owned pieces of that feed less the pieces lying on the ground of that group.
        public static int FeedCount(KeyedEntry entry, int group)
        {
            return entry.count - thrownFeed[group].Count();
        }

        public void ShowTroughFeedMenu()
        {
            ObjectList rows = new ObjectList();
            for (int k = 0; k < items.Count(); k++)
            {
                KeyedEntry entry = items.Get(k) as KeyedEntry;
                IconRef template = TemplateOf(entry);
                if (template == null || TemplateKind(template) != 5)
                    continue;
                int category = TemplateCategory(template);
                if (category == 4 || category == 101)
                    rows.Add(new ItemTemplateRow(template.text, new TroughFeedAction(this, entry), template));
            }
            ShowPopup(rows);
        }

        public void ShowItemMenuByKind(int category, int kind)
        {
            ObjectList rows = new ObjectList();
            for (int k = 0; k < items.Count(); k++)
            {
                KeyedEntry entry = items.Get(k) as KeyedEntry;
                IconRef template = TemplateOf(entry);
                if (template == null)
                    continue;
                int c = TemplateCategory(template);
                if ((c == category || c == 101) && TemplateKind(template) == kind)
                    rows.Add(new FeedSpotRow(CountLabel(template.text, entry.count), new FeedSpotAction((sbyte)category, entry), template));
            }
            int w = ScreenBase.softBarSize + 10;
            Popup().ShowAt(rows, GameController.CenterX, GameController.ScreenHeight - 24 * UiComponent.Unit - 10, w, w);
        }

        // Up to three pieces of the feed fly from the player onto the ground of the group; the
        // animals eat them.
        public void ThrowFeed(KeyedEntry entry, int group)
        {
            GameCharacter player = GameSettings.Player;
            if (player == null || entry == null || group < 0 || group > 1)
                return;
            int dir = player.facing == MapWalker.faceLead ? 1 : -1;
            int n = thrownFeed[group].Count();
            int left = entry.count - n;
            if (left <= 0)
            {
                GameController.ShowMessage(FarmTexts.feedMissingText);
                return;
            }
            IconRef template = TemplateOf(entry);
            bool spread = template != null && TemplateCategory(template) == 4 && GraphicAt(player.x, player.y + 23) == 14;
            for (int k = 0; k < System.Math.Min(3, left); k++)
            {
                int vy = -(4 + ScreenMath.Random(3));
                int vx = spread ? ScreenMath.Random(3) * dir : (2 + ScreenMath.Random(3)) * dir;
                int landing = spread ? 50 + ScreenMath.Random(50) : player.y - 20 + 5 * ScreenMath.Random(4);
                FeedPiece piece = new FeedPiece(player.x, player.y - 40, entry.id, vx, vy, landing);
                thrownFeed[group].Add(piece);
                World.effects.Add(piece);
            }
        }

        public bool UseCareItem(TimedMapItem cell, int index, int kind)
        {
            for (int k = 0; k < items.Count(); k++)
            {
                IconRef template = TemplateOf(items.Get(k) as KeyedEntry);
                if (template != null && TemplateCategory(template) == 0 && TemplateKind(template) == kind)
                {
                    RunOrQueue(new CareItemAction(index, template));
                    return true;
                }
            }
            GameController.ShowMessage(FarmTexts.noCareItemText);
            return false;
        }

        public void UseItemOnCell(KeyedEntry entry)
        {
            int i = CellIndexAt(cursor);
            if (i < 0 || i >= CellCount() || items.Count() == 0)
                return;
            IconRef template = TemplateOf(entry);
            if (template == null)
                return;
            int kind = TemplateKind(template);
            StartWork(kind == 7 ? 3 : kind, template.value);
            Items.SendCmd65(ownerId, i, template.value);
        }

        public void UseItemOnAnimal(IconRef template, int itemId, MapEntity animal)
        {
            if (template == null || animal == null)
                return;
            RunOrQueue(new AnimalItemAction(template, animal, (short)itemId));
        }

        public void ConfirmClearCell(TimedMapItem cell)
        {
            ClearConfirmAction action = new ClearConfirmAction(this);
            if (cell.recordId == -1 || cell.cropStage == 6)
            {
                action.Run();
                SoundBank.PlayEffect(4);
            }
            else
                GameController.ShowMessageWithAction(FarmTexts.confirmClearText, action);
        }

        // The owner's harvest goes to the server at once; a visitor's take is marked on the cell
        // and, while the farm is guarded, recorded until the visit ends.
        public void HarvestCell()
        {
            SoundBank.PlayEffect(6);
            int i = CellIndexAt(cursor);
            TimedMapItem cell = CellAt(i);
            if (cell == null)
                return;
            if (IsOwnFarm())
            {
                Items.SendCmd66(ownerId, i);
                return;
            }
            GuardEntity.ChaseVisitors = 1;
            if (cell.stage >= 20)
            {
                GameController.ShowMessage(FarmTexts.alreadyTakenText);
                return;
            }
            cell.stage = 20;
            GameController.AddFloatingLabel(FarmTexts.visitorTakeText, cell.tileX * World.tileSize + 11, cell.tileY * World.tileSize, -1, 1, -1);
            if (GuardEntity.Count > 0)
            {
                if (pendingVisits == null)
                    pendingVisits = new ObjectList();
                pendingVisits.Add(new HarvestSendAction(i));
            }
            else
                Items.SendCmd66(ownerId, i);
        }
    }
}
