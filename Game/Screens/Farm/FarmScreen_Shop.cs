using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm's shop (three pages: seeds and animals to buy, items to buy, what can be sold)
    // and its storage (the sell page and the stored seeds and items), both in the shared grid
    // screen. Each cell is a row of FarmRows.cs that carries its action (FarmActions.cs).
    public partial class FarmScreen
    {
        // The shop's tile trigger: seeds and animals, items, the sell page.
        public void OpenShop()
        {
            ObjectList first = new ObjectList();
            MapObjectType[] crops = DataTables.Items;
            for (int i = 0; i < crops.Length; i++)
                first.Add(new SeedShopRow(FarmShopTexts.buyText, new SeedBuyPromptAction(this, crops[i].id), i));
            ObjectList kinds = DataTables.TableRecords;
            for (int i = 0; i < kinds.Count(); i++)
            {
                TableRecord kind = (TableRecord)kinds.Get(i);
                first.Add(new AnimalShopRow(FarmShopTexts.buyText, new AnimalBuyMenuAction(this, kind), kind, i));
            }
            string[] titles = { FarmShopTexts.shopSeedsTitle, FarmShopTexts.shopItemsTitle, FarmShopTexts.sellTitle };
            OpenPages(titles, new ObjectList[] { first, BuildItemShopList(), BuildSellList() });
            if (GameController.TutorialFlag && TutorialGuide.SecondStep != 0)
            {
                TutorialGuide guide = new TutorialGuide();
                GameController.Guide = guide;
                guide.NextStepSecondLesson(TextListScreen.GetInstance());
            }
        }

        // The items on sale at a positive price in either currency.
        public ObjectList BuildItemShopList()
        {
            ObjectList rows = new ObjectList();
            ObjectList templates = DataTables.IconRefs;
            for (int i = 0; i < templates.Count(); i++)
            {
                IconRef template = (IconRef)templates.Get(i);
                if (template.flag && (template.extra2 > 0 || template.extra1 > 0))
                    rows.Add(new ItemShopRow(FarmTexts.selectText, new ItemBuyPromptAction(this, template), template, rows.Count()));
            }
            return rows;
        }

        // Every produce entry, then every goods entry (with its template), each asking to sell.
        public ObjectList BuildSellList()
        {
            ObjectList rows = new ObjectList();
            for (int i = 0; produce != null && i < produce.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)produce.Get(i);
                rows.Add(new ProduceSellRow(FarmShopTexts.sellText, new ProduceSellAction(this, entry), entry, i));
            }
            for (int i = 0; goods != null && i < goods.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)goods.Get(i);
                IconRef template = FindItemTemplate(entry.id);
                rows.Add(new GoodsSellRow("", new GoodsSellAction(this, entry.id), template, i, entry));
            }
            return rows;
        }

        // The storage's tile trigger: on the own farm the sell page and the stored seeds and
        // items; on another's farm a message only.
        public void OpenStorage()
        {
            if (!IsOwnFarm())
            {
                GameController.ShowMessage(FarmShopTexts.notOwnFarmText);
                return;
            }
            ObjectList stored = new ObjectList();
            for (int i = 0; seeds != null && i < seeds.Count(); i++)
                stored.Add(new SeedStorageRow("", new StorageNoAction(), i));
            for (int i = 0; items != null && i < items.Count(); i++)
                stored.Add(new ItemStorageRow("", new StorageNoAction(), i));
            string[] titles = { FarmShopTexts.sellTitle, FarmShopTexts.storageTitle };
            OpenPages(titles, new ObjectList[] { BuildSellList(), stored });
        }

        // The grid screen shown (unless current) and opened on the pages.
        static void OpenPages(string[] titles, ObjectList[] pages)
        {
            TextListScreen list = TextListScreen.GetInstance();
            if (!GameController.IsCurrent(list))
                list.Show();
            TextListScreen.pagedScroll = true;
            list.OpenList(titles, pages, null);
        }
    }
}
