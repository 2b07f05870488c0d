using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The ring's quick items: after the six actions on the selected character, one entry per
    // entry of the server's secondary menu (GameScreen.menuB), showing the entry's icon once it
    // has arrived and the ring's spinner until then; choosing one sends -83 with the entry's code.
    public partial class RadialMenuScreen
    {
        // Drawn in place of a quick item's icon that has not arrived: three frames 24 x scale
        // square, installed by the painters' class initialisation with their own pictures; null
        // before that (nothing is drawn then).
        public static SpriteSheet SpinnerSheet;

        static void AddQuickItems(ObjectList list)
        {
            ObjectList entries = GameScreen.menuB;
            for (int i = 0; entries != null && i < entries.Count(); i++)
            {
                MenuEntry entry = entries.Get(i) as MenuEntry;
                if (entry != null)
                    list.Add(new QuickItemEntry(entry));
            }
        }
    }

    // A quick item of the ring: the entry's label and its icon (the entry's second number), or
    // the spinner's frame step / 3 while the icon is on its way.
    public class QuickItemEntry : SoftCommand
    {
        public readonly MenuEntry item;
        // 0 .. 8, one step per frame.
        public sbyte spinnerStep;

        public QuickItemEntry(MenuEntry item)
            : base(item.label, new UseQuickItemAction(item))
        {
            this.item = item;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            GameDataCache cache = GameDataCache.GetInstance();
            short iconId = unchecked((short)item.secondNumber);
            ImageEntry icon = cache.GetOrRequestIcon(iconId);
            if (icon.stamp != -1)
            {
                cache.DrawIconById(surface, iconId, x, y, DrawSurface.HCenter | DrawSurface.VCenter);
                return;
            }
            SpriteSheet spinner = RadialMenuScreen.SpinnerSheet;
            if (spinner != null)
                spinner.DrawFrame(spinnerStep / 3, x, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }

        public override void Update()
        {
            spinnerStep++;
            if (spinnerStep == 9)
                spinnerStep = 0;
        }
    }

    // -83 with the quick item's code for the selected character (-1 when none is selected).
    public class UseQuickItemAction : CommandAction
    {
        public readonly MenuEntry item;

        public UseQuickItemAction(MenuEntry item)
        {
            this.item = item;
        }

        public override void Run()
        {
            GameScreen.Games.SendCmdM83(item.number, ActionRecords.SelectedTarget());
        }
    }
}
