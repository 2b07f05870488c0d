using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The entry points the item reply handler (ItemMessageHandler) calls for the farm's replies:
    // planting, harvests, produce, sales, balance messages, the plot question, the server's
    // confirmations and the intruder alert. A reply naming a cell or an animal that is not
    // there changes nothing but the balances it carries.
    public partial class FarmScreen
    {
        // The shop side of the farm.
        public const int ShopMap = 25;

        // Reply 64 (farm maps only): the owned seed goes into the cell, one seed fewer.
        public void OnSeedPlanted(int index, int seedId)
        {
            if (!OnFarmMap())
                return;
            TimedMapItem cell = CellAt(index);
            if (cell == null)
            {
                Debug.LogError(CellRefused + index);
                return;
            }
            if (seeds == null || KeyedEntry.FindById(seeds, seedId) == null)
                return;
            cell.recordId = seedId;
            cell.groundCode = groundCodes[4];
            WriteGround(cell);
            cell.cropStage = 0;
            cell.markerA = false;
            cell.markerB = false;
            cell.elapsedMinutes = 0;
            cell.elapsedSeconds = 0;
            cell.percent = 100;
            cell.stage = 0;
            TakeOneOf(seeds, seedId);
        }

        public const string CellRefused = "A farm reply names no cell of the farm: ";
        public const string AnimalRefused = "A farm reply names no animal of the farm: ";

        // Reply 66: the own farm's cell is harvested; the amount floats up from it (with the
        // crop's harvest icon) and joins the produce of the seed.
        public void OnCellHarvested(int index, int amount)
        {
            TimedMapItem cell = CellAt(index);
            if (cell == null)
            {
                Debug.LogError(CellRefused + index);
                return;
            }
            int seedId = cell.recordId;
            if (IsOwnFarm())
            {
                cell.cropStage = 6;
                cell.stage = 100;
                cell.markerA = false;
                cell.markerB = false;
            }
            MapObjectType crop = DataTables.FindB(seedId);
            if (amount > 0)
                GameController.FloatingTexts.Add(new FloatingText(cell.tileX * 24 + 11, cell.tileY * 24, amount, -1, HarvestIcon(crop), -1));
            // An empty cell yields nothing to keep: no produce entry for "no seed".
            if (seedId == -1)
                return;
            KeyedEntry owned = produce == null ? null : KeyedEntry.FindById(produce, seedId);
            if (owned != null)
            {
                owned.count += amount;
                return;
            }
            if (produce == null)
                produce = new ObjectList();
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)seedId;
            entry.count = amount;
            if (crop != null)
            {
                entry.value[0] = CropUnitValue(crop);
                entry.title = crop.name;
            }
            produce.Add(entry);
        }

        // Frame 5 of the crop: its region of the crop images, at display scale; null when the
        // record, the frame or the image is missing.
        static GameImage HarvestIcon(MapObjectType crop)
        {
            if (crop == null || crop.frames == null || crop.frames.Length <= 5)
                return null;
            int frame = crop.frames[5];
            if (frame < 0 || frame >= DataTables.FrameTable.Length || DataTables.FrameTable[frame] == null)
                return null;
            FrameRegion region = DataTables.FrameTable[frame];
            if (region.imageId < 0 || region.imageId >= DataTables.ItemImages.Length || DataTables.ItemImages[region.imageId] == null)
                return null;
            int s = UiComponent.Unit;
            return ScreenMath.ImageRegion(region.x * s, region.y * s, region.width * s, region.height * s, DataTables.ItemImages[region.imageId]);
        }

        // Reply 74: a known animal's produce joins the stock under its kind, and floats up over
        // its group's trough when the produce icon is there.
        public void OnAnimalProduce(int animalId, int amount)
        {
            if (amount <= 0)
                return;
            MapEntity animal = FindAnimal(animalId);
            if (animal == null)
            {
                Debug.LogError(AnimalRefused + animalId);
                return;
            }
            TableRecord kind = DataTables.FindC(animal.Kind);
            if (produce == null)
                produce = new ObjectList();
            KeyedEntry owned = KeyedEntry.FindById(produce, animal.Kind);
            if (owned != null)
                owned.count += amount;
            else
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = animal.Kind;
                entry.count = amount;
                if (kind != null)
                {
                    entry.title = kind.name;
                    entry.value[0] = KindSellValue(kind);
                }
                produce.Add(entry);
            }
            if (kind == null || KindProduceIcon(kind) == -1)
                return;
            ImageEntry icon = GameDataCache.GetInstance().GetOrRequestIcon(KindProduceIcon(kind));
            if (icon == null || icon.stamp == -1 || icon.image == null)
                return;
            int group = KindGroup(kind);
            ObjectList spots = group == 1 ? troughSpotsA : group == 2 ? troughSpotsB : null;
            SlotEntry trough = FindTroughSpot(spots, animal.Kind);
            if (trough != null)
                GameController.FloatingTexts.Add(new FloatingText(trough.X, trough.Y - 25, amount, -1, icon.image, -1));
        }

        // Reply 63: the sale's money; the entry leaves the produce, else the goods; an open list
        // is rebuilt (the sell page of the shop on map 25, the storage on the farm); then the
        // sale's message.
        public void OnItemSold(int earned, int balance, int id)
        {
            SetBalanceAt(1, balance);
            // The waiting box of the sale closes before the sale's message shows: closed after
            // it, the message would never be seen.
            GameController.HideMessageBox();
            int at = IndexOfEntry(produce, id);
            if (at >= 0)
                produce.RemoveAt(at);
            else
            {
                at = IndexOfEntry(goods, id);
                if (at >= 0)
                    goods.RemoveAt(at);
            }
            TextListScreen list = TextListScreen.Instance;
            if (list != null && GameController.IsCurrent(list))
            {
                list.Close();
                if (World.mapId == ShopMap)
                {
                    OpenShop();
                    TextListScreen.GetInstance().MoveSelection(2);
                }
                else
                    OpenStorage();
            }
            GameController.ShowMessage(FarmShopTexts.saleText + earned + FarmShopTexts.currencyAText);
            SoundBank.PlayEffect(3);
        }

        // Reply 73: a known animal is sold: the difference floats up from it and it leaves the
        // farm; the balance applies in every case.
        public void OnAnimalSold(int animalId, int balance)
        {
            MapEntity animal = FindAnimal(animalId);
            if (animal != null)
            {
                GameController.AddFloatingAmount(balance - GameSettings.Player.counters[1], animal.x, animal.y - 30, -1, -1);
                World.selectedObject = null;
                animals.Remove(animal);
                World.objects.Remove(animal);
                SoundBank.PlayEffect(3);
            }
            else
                Debug.LogError(AnimalRefused + animalId);
            SetBalanceAt(1, balance);
        }

        // Reply 70: a balance message for the farm shown.
        public void OnMoneyMessage(int owner, int balance, int index, string text)
        {
            if (owner != ownerId)
                return;
            SetBalanceAt(index, balance);
            GameController.ShowMessage(text);
        }

        // Reply 69: which currency pays for the next plot (listener ids 1 and 2, Back).
        public void AskCurrency(string text)
        {
            GameController.MessageBox.ShowWithThreeCommands(text, SoftCommand.CreateWithListener(FarmShopTexts.currencyAText, 1, this),
                                                            SoftCommand.CreateWithListener(FarmShopTexts.currencyBText, 2, this), GameController.BackCommand);
        }

        // Reply 72: the server's question; its confirmation answers with request 73.
        public void ConfirmServerAction(int code, string text)
        {
            GameController.ShowMessageWithAction(text, new ServerCodeAction((sbyte)code));
        }

        // Reply 67 (farm maps only): the popup closes and the alert's button ends the visit.
        public void OnIntruderAlert()
        {
            if (!OnFarmMap())
                return;
            PopupMenu popup = GameController.PopupMenu;
            if (popup != null)
            {
                popup.OpenFlag = 0;
                popup.SlidingFlag = 0;
            }
            GameController.MessageBox.Show(FarmShopTexts.intruderText, SoftCommand.CreateWithListener(FarmShopTexts.closeText, 8, this));
        }

        // The first animal of the farm with that id, else null.
        public static MapEntity FindAnimal(int id)
        {
            for (int i = 0; animals != null && i < animals.Count(); i++)
            {
                MapEntity animal = animals.Get(i) as MapEntity;
                if (animal != null && animal.id == id)
                    return animal;
            }
            return null;
        }

        // The first trough of the list for that animal kind (its Value), else null.
        public static SlotEntry FindTroughSpot(ObjectList spots, int kind)
        {
            for (int i = 0; spots != null && i < spots.Count(); i++)
            {
                SlotEntry spot = (SlotEntry)spots.Get(i);
                if (spot.Value == kind)
                    return spot;
            }
            return null;
        }
    }
}
