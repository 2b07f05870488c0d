using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The texts of the appearance screen.
    public static class AppearanceTexts
    {
        public static string Title = "Your look";
        public static string ConfirmText = "Done";
        public static string RefusedText = "Your look could not be saved. Please choose again.";
        // Follows the title in the box shown while the server saves the look.
        public static string WaitSuffix = ": saving...";
    }

    // A new player chooses the look of its character before play: a variant (1 or 2) and one of
    // two options applied at once to the three worn kinds (50, 20, 10). The map stays drawn
    // underneath with the player as the preview; the strip menu's panel shows the variant
    // buttons and the two arrows, which the painter's two-page input step handles. Confirming
    // sends the look (-35); the server's answer either goes on to the world map or refuses.
    public class AppearanceScreen : ScreenBase
    {
        public const int KindA = 50, KindB = 20, KindC = 10;
        // The confirm soft command's id.
        public const sbyte ConfirmId = 0;
        // The two fixed items every new look wears besides the three chosen ones.
        public const short FixedItemA = 4, FixedItemB = 0;
        // Frames between two choices of the preview's pose.
        public const int PoseInterval = 50;
        // A pose that the preview keeps (the hop).
        public const sbyte KeptPose = 10;

        // Null until GetInstance.
        public static AppearanceScreen Instance;

        // Templates of kinds 50, 20 and 10 for the current variant.
        public ObjectList partsA = new ObjectList();
        public ObjectList partsB = new ObjectList();
        public ObjectList partsC = new ObjectList();
        public sbyte variant;
        // 0 until an arrow is first touched, then 1 (the painter sets it).
        public int page;
        // 0 or 1: the index applied in every part list.
        public int choice;
        // Frames the left or right arrow stays highlighted.
        public int leftFlash, rightFlash;
        // Frames since the preview's pose was last chosen.
        public int poseTimer;

        public AppearanceScreen()
        {
            variant = 1;
        }

        public static AppearanceScreen GetInstance()
        {
            if (Instance == null)
                Instance = new AppearanceScreen();
            return Instance;
        }

        // The lists for the variant, the player's items on choice 0.
        public void Open()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.variant = variant;
            partsA = new ObjectList();
            partsB = new ObjectList();
            partsC = new ObjectList();
            DataTemplate[] templates = GameDataCache.Templates ?? new DataTemplate[0];
            for (int i = 0; i < templates.Length; i++)
            {
                MapLabel label = templates[i] as MapLabel;
                if (label == null || !Qualifies(label))
                    continue;
                ObjectList list = ListOfKind(label.layer);
                if (list != null)
                    list.Add(label);
            }
            choice = 0;
            ApplyChoice();
            if (player != null)
            {
                player.SortItemsByLayer();
                if (player.state != KeptPose)
                    player.SetState(1);
            }
        }

        // A template of the screen's variant or of every variant (byte C 0), not held back
        // (byte D 0).
        bool Qualifies(MapLabel label)
        {
            return (label.byteC == variant || label.byteC == 0) && label.byteD == 0;
        }

        ObjectList ListOfKind(int kind)
        {
            if (kind == KindA)
                return partsA;
            if (kind == KindB)
                return partsB;
            if (kind == KindC)
                return partsC;
            return null;
        }

        // choice + d, wrapped between 0 and 1 whatever the list lengths.
        public void Step(int d)
        {
            choice += d;
            if (choice < 0)
                choice = 1;
            else if (choice > 1)
                choice = 0;
            ApplyChoice();
        }

        // Every worn item of a part kind takes the choice's template of its list; an empty or
        // too short list leaves it as it is.
        public void ApplyChoice()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            if (player.items != null)
            {
                GameDataCache cache = GameDataCache.GetInstance();
                for (int i = 0; i < player.items.Count(); i++)
                {
                    ItemEntry item = (ItemEntry)player.items.Get(i);
                    DataTemplate template = cache.GetRecord(item.itemId);
                    if (template == null)
                        continue;
                    ObjectList list = ListOfKind(template.layer);
                    if (list != null && list.Count() > 0 && choice < list.Count())
                        item.itemId = ((MapLabel)list.Get(choice)).id;
                }
            }
            player.SortItemsByLayer();
        }

        // The wait box and the look to the server (-35).
        public void Confirm()
        {
            GameController.ShowWaitMessage(AppearanceTexts.Title + AppearanceTexts.WaitSuffix);
            GameRequests.GetInstance().SendCmdM35();
        }

        // The server's answer to -35: accepted goes on to the world map (the variant is set
        // now), refused shows why and the screen stays.
        public void OnSaved(bool ok)
        {
            GameController.HideMessageBox();
            if (ok)
                GameScreen.GetInstance().LoadOverviewGrid();
            else
                GameController.ShowMessage(AppearanceTexts.RefusedText);
        }

        public override void ProcessInput()
        {
            GameController.Painter.HandleTwoPageInput();
            base.ProcessInput();
        }

        public override void OnCommand(int id)
        {
            if (id == ConfirmId)
                Confirm();
        }

        public override void Paint(DrawSurface g)
        {
            LoginScreen.PaintMapBehind(g);
            GameController.BeginScreenDraw(g);
            ListMenu menu = ListMenu.GetInstance();
            menu.Paint(g);
            g.Translate(menu.x, menu.y);
            GameController.Painter.DrawTwoPagePanel(g, page, variant, leftFlash, rightFlash);
            base.Paint(g);
        }

        public override void Update()
        {
            if (leftFlash > 0)
                leftFlash--;
            if (rightFlash > 0)
                rightFlash--;
            GameCharacter player = GameSettings.Player;
            poseTimer++;
            if (poseTimer > PoseInterval)
            {
                poseTimer = 0;
                if (player != null && player.state != KeptPose)
                    player.SetState((sbyte)(ScreenMath.Random(3) == 0 ? 1 : 0));
            }
            if (player != null)
                player.StepAnimation();
        }

        // The player faces forward and wears a random look of the first variant's lists, the
        // panel opens and the screen becomes current.
        public override void Show()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.facing = MapWalker.faceLead;
            Open();
            MiddleCommand = SoftCommand.CreateWithId(AppearanceTexts.ConfirmText, ConfirmId);
            if (player != null)
            {
                AddRandomEntry(player, partsC);
                AddRandomEntry(player, partsB);
                player.AddItem(Item(FixedItemA));
                AddRandomEntry(player, partsA);
                player.AddItem(Item(FixedItemB));
                player.SortItemsByLayer();
            }
            int s = UiComponent.Unit;
            ListMenu.GetInstance().Open(AppearanceTexts.Title, 150 * s, s == 2 ? 330 : 170, 1, -1, null);
            // Before the controller has its painter (a headless start) the panel has no sheet.
            IUiPainter painter = GameController.Painter;
            if (painter != null)
                painter.LoadTabSheet();
            GameController.CurrentScreen = this;
        }

        static ItemEntry Item(short id)
        {
            ItemEntry entry = new ItemEntry();
            entry.itemId = id;
            return entry;
        }

        // A random template of the list as an item; an empty list gives none.
        static void AddRandomEntry(GameCharacter player, ObjectList list)
        {
            int k = ScreenMath.Random(list.Count());
            if (k < list.Count())
                player.AddItem(Item(((MapLabel)list.Get(k)).id));
        }
    }
}
