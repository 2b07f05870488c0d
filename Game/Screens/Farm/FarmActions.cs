using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The farm's one-method actions: each popup entry, cell-menu entry, shop or storage cell,
    // confirmation and queued work step carries one, made with every value it needs and never
    // changed afterwards. Run calls the farm screen's operation for it or sends its request.

    // Throws a piece of the trough's feed (group 1 of the thrown-feed lists).
    public class TroughFeedAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly KeyedEntry entry;

        public TroughFeedAction(FarmScreen screen, KeyedEntry entry)
        {
            this.screen = screen;
            this.entry = entry;
        }

        public override void Run() { screen.ThrowFeed(entry, 1); }
    }

    // Plants the seed at that place of the seed stock in the cursor's cell; nothing when the
    // cursor is on no cell.
    public class SeedPlantAction : CommandAction
    {
        public readonly int seedIndex;
        public readonly FarmScreen screen;

        public SeedPlantAction(int seedIndex, FarmScreen screen)
        {
            this.seedIndex = seedIndex;
            this.screen = screen;
        }

        public override void Run()
        {
            int cell = screen.CellIndexAt(FarmScreen.cursor.X, FarmScreen.cursor.Y);
            if (cell >= 0 && cell < FarmScreen.CellCount())
                screen.PlantSeed(seedIndex, cell);
        }
    }

    // The cell menu's watering entry.
    public class CellWaterAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly TimedMapItem cell;

        public CellWaterAction(FarmScreen screen, TimedMapItem cell)
        {
            this.screen = screen;
            this.cell = cell;
        }

        public override void Run() { screen.StartWork(1, FarmScreen.workItemId); }
    }

    // The cell menu's clearing entry: asks first unless the cell is empty or withered.
    public class CellClearMenuAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly TimedMapItem cell;

        public CellClearMenuAction(FarmScreen screen, TimedMapItem cell)
        {
            this.screen = screen;
            this.cell = cell;
        }

        public override void Run() { screen.ConfirmClearCell(cell); }
    }

    // A dry planted cell is watered (queued while a work step runs).
    public class CellAutoWaterAction : CommandAction
    {
        public override void Run() { FarmScreen.GetInstance().StartWork(1, FarmScreen.workItemId); }
    }

    // An empty or withered cell is cleared (queued while a work step runs).
    public class CellClearAction : CommandAction
    {
        public readonly TimedMapItem cell;

        public CellClearAction(TimedMapItem cell) { this.cell = cell; }

        public override void Run() { FarmScreen.GetInstance().ConfirmClearCell(cell); }
    }

    // Feeds the selected animal: throws a piece for its group (0 for group 1, else 1).
    public class AnimalFeedAction : CommandAction
    {
        public readonly IconRef template;
        public readonly TableRecord kind;
        public readonly KeyedEntry entry;

        public AnimalFeedAction(IconRef template, TableRecord kind, KeyedEntry entry)
        {
            this.template = template;
            this.kind = kind;
            this.entry = entry;
        }

        public override void Run()
        {
            if (World.selectedObject == null)
                return;
            FarmScreen.GetInstance().ThrowFeed(entry, kind != null && FarmScreen.KindGroup(kind) == 1 ? 0 : 1);
        }
    }

    // Uses a care item on the selected animal (request 65); an item of kind 4 first starts a
    // work step during which the animal waits for the player.
    public class AnimalCareAction : CommandAction
    {
        public readonly IconRef template;
        public readonly KeyedEntry entry;

        public AnimalCareAction(IconRef template, KeyedEntry entry)
        {
            this.template = template;
            this.entry = entry;
        }

        public override void Run()
        {
            MapEntity animal = World.selectedObject as MapEntity;
            if (animal == null)
                return;
            FarmScreen screen = FarmScreen.GetInstance();
            if (template != null && FarmScreen.TemplateKind(template) == 4)
            {
                screen.StartWork(4, entry.id);
                screen.heldAnimal = animal;
                animal.Paused = true;
                animal.PauseStart = (int)(GameController.NowMillis() / 1000);
            }
            ItemRequests.GetInstance().SendCmd65(FarmScreen.ownerId, animal.id, entry.id);
        }
    }

    // Uses an item on the given animal (request 65); an item of kind 4 first starts a work step
    // and, with an object selected, makes the selected animal wait.
    public class AnimalItemAction : CommandAction
    {
        public readonly IconRef template;
        public readonly MapEntity animal;
        public readonly short itemId;

        public AnimalItemAction(IconRef template, MapEntity animal, short itemId)
        {
            this.template = template;
            this.animal = animal;
            this.itemId = itemId;
        }

        public override void Run()
        {
            FarmScreen screen = FarmScreen.instance;
            if (template != null && FarmScreen.TemplateKind(template) == 4)
            {
                screen.StartWork(4, itemId);
                MapEntity selected = World.selectedObject as MapEntity;
                if (selected != null)
                {
                    screen.heldAnimal = selected;
                    selected.Paused = true;
                    selected.PauseStart = GameController.NowSeconds();
                }
            }
            ItemRequests.GetInstance().SendCmd65(FarmScreen.ownerId, animal != null ? animal.id : -1, itemId);
        }
    }

    // A visitor's take from a cell, sent when the visit ends (request 66).
    public class HarvestSendAction : CommandAction
    {
        public readonly int cellIndex;

        public HarvestSendAction(int cellIndex) { this.cellIndex = cellIndex; }

        public override void Run() { ItemRequests.GetInstance().SendCmd66(FarmScreen.ownerId, cellIndex); }
    }

    // A visitor's take of an animal's produce, sent when the visit ends (request 74).
    public class ProduceCollectAction : CommandAction
    {
        public readonly MapEntity animal;

        public ProduceCollectAction(MapEntity animal) { this.animal = animal; }

        public override void Run() { ItemRequests.GetInstance().SendCmd74(FarmScreen.ownerId, animal.id); }
    }

    // Clears the cursor's cell (a work step without an item) and closes the question.
    public class ClearConfirmAction : CommandAction
    {
        public readonly FarmScreen screen;

        public ClearConfirmAction(FarmScreen screen) { this.screen = screen; }

        public override void Run()
        {
            screen.StartWork(0, -1);
            GameController.HideMessageBox();
        }
    }

    // A care item on a cell: its work step and request 65.
    public class CareItemAction : CommandAction
    {
        public readonly int cellIndex;
        public readonly IconRef template;

        public CareItemAction(int cellIndex, IconRef template)
        {
            this.cellIndex = cellIndex;
            this.template = template;
        }

        public override void Run()
        {
            FarmScreen.instance.StartWork(3, template.value);
            ItemRequests.GetInstance().SendCmd65(FarmScreen.ownerId, cellIndex, template.value);
        }
    }

    // Marking run: plants the run's seed in the marked cell, then walks on.
    public class MarkedSeedAction : CommandAction
    {
        public readonly SlotEntry marked;

        public MarkedSeedAction(SlotEntry marked) { this.marked = marked; }

        public override void Run()
        {
            FarmScreen screen = FarmScreen.GetInstance();
            screen.PlantSeed(FarmScreen.markRun, marked.Value);
            screen.WalkToNextMarked();
        }
    }

    // Marking run: the marked cell becomes the cursor and is cleared (asking first when needed).
    public class MarkedClearAction : CommandAction
    {
        public readonly TimedMapItem cell;

        public MarkedClearAction(TimedMapItem cell) { this.cell = cell; }

        public override void Run()
        {
            GameSettings.Player.state = 0;
            FarmScreen.cursor = new SlotEntry(cell.x / World.tileSize, cell.y / World.tileSize);
            FarmScreen.GetInstance().ConfirmClearCell(cell);
        }
    }

    // Marking run: the marked cell becomes the cursor and is watered.
    public class MarkedWaterAction : CommandAction
    {
        public readonly TimedMapItem cell;

        public MarkedWaterAction(TimedMapItem cell) { this.cell = cell; }

        public override void Run()
        {
            FarmScreen.cursor = new SlotEntry(cell.x / World.tileSize, cell.y / World.tileSize);
            FarmScreen.GetInstance().StartWork(1, FarmScreen.workItemId);
        }
    }

    // The sale's confirmation: request 63, then the waiting box.
    public class SellConfirmAction : CommandAction
    {
        public readonly short id;

        public SellConfirmAction(short id) { this.id = id; }

        public override void Run()
        {
            ItemRequests.GetInstance().SendCmd63(id);
            GameController.ShowLoading();
        }
    }

    // An animal of the shop: the choice between its two prices.
    public class AnimalBuyMenuAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly TableRecord kind;

        public AnimalBuyMenuAction(FarmScreen screen, TableRecord kind)
        {
            this.screen = screen;
            this.kind = kind;
        }

        public override void Run() { screen.OpenChoiceMenu(kind); }
    }

    // The animal bought in the first currency (request 71 with the kind and 1).
    public class AnimalBuyFirstCurrencyAction : CommandAction
    {
        public readonly TableRecord kind;

        public AnimalBuyFirstCurrencyAction(TableRecord kind) { this.kind = kind; }

        public override void Run() { ItemRequests.GetInstance().SendCmd71(kind, 1); }
    }

    // The animal bought in the second currency (request 71 with the kind and 2).
    public class AnimalBuySecondCurrencyAction : CommandAction
    {
        public readonly TableRecord kind;

        public AnimalBuySecondCurrencyAction(TableRecord kind) { this.kind = kind; }

        public override void Run() { ItemRequests.GetInstance().SendCmd71(kind, 2); }
    }

    // A seed of the shop: the amount on the number keyboard (the seed's prices).
    public class SeedBuyPromptAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly int seedId;

        public SeedBuyPromptAction(FarmScreen screen, int seedId)
        {
            this.screen = screen;
            this.seedId = seedId;
        }

        public override void Run()
        {
            KeyboardInput.Open(FarmShopTexts.amountLabel, KeyboardInput.ModeNumeric, "", new QuantityInput(seedId, QuantityInput.SeedKind));
        }
    }

    // An item of the shop: the amount on the number keyboard (the template's prices).
    public class ItemBuyPromptAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly IconRef template;

        public ItemBuyPromptAction(FarmScreen screen, IconRef template)
        {
            this.screen = screen;
            this.template = template;
        }

        public override void Run()
        {
            KeyboardInput.Open(FarmShopTexts.amountLabel, KeyboardInput.ModeNumeric, "", new QuantityInput(template.value, QuantityInput.ItemKind));
        }
    }

    // The purchase of an amount in the first currency.
    public class BuyFirstCurrencyAction : AmountBuyAction
    {
        public BuyFirstCurrencyAction(int id, int amount) : base(id, amount, 1) { }
    }

    // The purchase of an amount in the second currency.
    public class BuySecondCurrencyAction : AmountBuyAction
    {
        public BuySecondCurrencyAction(int id, int amount) : base(id, amount, 2) { }
    }

    // A produce cell of the sell page: asks before selling.
    public class ProduceSellAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly KeyedEntry entry;

        public ProduceSellAction(FarmScreen screen, KeyedEntry entry)
        {
            this.screen = screen;
            this.entry = entry;
        }

        public override void Run() { screen.ConfirmWithId(entry.id); }
    }

    // A goods cell of the sell page: asks before selling.
    public class GoodsSellAction : CommandAction
    {
        public readonly FarmScreen screen;
        public readonly int id;

        public GoodsSellAction(FarmScreen screen, int id)
        {
            this.screen = screen;
            this.id = id;
        }

        public override void Run() { screen.ConfirmWithId(id); }
    }

    // The storage's cells only show what is stored.
    public class StorageNoAction : CommandAction
    {
        public override void Run() { }
    }

    // The marking run's seed is picked: marking starts with it.
    public class SeedPickAction : CommandAction
    {
        public readonly int seedIndex;

        public SeedPickAction(int seedIndex) { this.seedIndex = seedIndex; }

        public override void Run() { FarmScreen.GetInstance().StartMarking(seedIndex); }
    }

    // The care tour's steps for one animal, in the order the tour tests them: its second need,
    // its first need, sickness, low mood. The stock is scanned in its order and only the first
    // matching entry is used.
    public class TourSecondNeedAction : CommandAction
    {
        public readonly MapEntity animal;

        public TourSecondNeedAction(MapEntity animal) { this.animal = animal; }

        public override void Run() { TourNeed.UseTemplate(animal, 120, FarmShopTexts.noFeedBText); }
    }

    public class TourFirstNeedAction : CommandAction
    {
        public readonly MapEntity animal;

        public TourFirstNeedAction(MapEntity animal) { this.animal = animal; }

        public override void Run() { TourNeed.UseTemplate(animal, 121, FarmShopTexts.noFeedAText); }
    }

    public class TourSickAction : CommandAction
    {
        public readonly MapEntity animal;

        public TourSickAction(MapEntity animal) { this.animal = animal; }

        public override void Run()
        {
            FarmScreen screen = FarmScreen.GetInstance();
            TableRecord kind = DataTables.FindC(animal.Kind);
            int group = kind != null ? FarmScreen.KindGroup(kind) : -1;
            ObjectList items = FarmScreen.items;
            for (int i = 0; (group == 4 || group == 1) && items != null && i < items.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)items.Get(i);
                IconRef template = FarmScreen.FindItemTemplate(entry.id);
                if (template == null || FarmScreen.TemplateCategory(template) != group || FarmScreen.TemplateKind(template) != 5 || entry.count <= 0)
                    continue;
                animal.CollectEnabled = false;
                FarmScreen.UseEntryById(template.value, animal.id);
                screen.OnMenuItem(10);
                return;
            }
            GameController.ShowMessage(FarmShopTexts.noMedicineText);
            screen.OnCommand(8);
        }
    }

    public class TourMoodAction : CommandAction
    {
        public readonly MapEntity animal;

        public TourMoodAction(MapEntity animal) { this.animal = animal; }

        public override void Run()
        {
            FarmScreen screen = FarmScreen.GetInstance();
            ObjectList items = FarmScreen.items;
            for (int i = 0; items != null && i < items.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)items.Get(i);
                IconRef template = FarmScreen.FindItemTemplate(entry.id);
                if (template == null || FarmScreen.TemplateKind(template) != 6)
                    continue;
                ItemRequests.GetInstance().SendCmd65(FarmScreen.ownerId, animal.id, entry.id);
                screen.OnMenuItem(10);
                return;
            }
            screen.OnCommand(8);
            GameController.ShowMessage(FarmShopTexts.noToyText);
        }
    }

    // The two need steps of the care tour: the first owned item of the template id is used on
    // the animal; without one, the message and the tour ends.
    static class TourNeed
    {
        public static void UseTemplate(MapEntity animal, int templateId, string missingText)
        {
            FarmScreen screen = FarmScreen.GetInstance();
            ObjectList items = FarmScreen.items;
            for (int i = 0; items != null && i < items.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)items.Get(i);
                IconRef template = FarmScreen.FindItemTemplate(entry.id);
                if (template == null || template.value != templateId)
                    continue;
                screen.UseItemOnAnimal(template, entry.id, animal);
                return;
            }
            GameController.ShowMessage(missingText);
            screen.OnCommand(8);
        }
    }

    // A feeding spot's item becomes its group's chosen feed: group 2's, or the guard's.
    public class FeedSpotAction : CommandAction
    {
        public readonly sbyte group;
        public readonly KeyedEntry entry;

        public FeedSpotAction(sbyte group, KeyedEntry entry)
        {
            this.group = group;
            this.entry = entry;
        }

        public override void Run()
        {
            if (group == 2)
                FieldEntity.SelectedItem = entry.id;
            else
                GuardEntity.SelectedItem = entry.id;
        }
    }

    // The server's confirmation: request 73 with its code.
    public class ServerCodeAction : CommandAction
    {
        public readonly sbyte code;

        public ServerCodeAction(sbyte code) { this.code = code; }

        public override void Run() { ItemRequests.GetInstance().SendCmd73(FarmScreen.ownerId, code); }
    }
}
