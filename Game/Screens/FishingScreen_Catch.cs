using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // 88: the catch panel about a character (on the map, else in the scroll list): its figure,
    // name, two small values, a number and an item, one entry in the text-list screen.
    public partial class FishingScreen
    {
        public void ShowCatchInfo(int id, sbyte a, sbyte b, int value, short recordId)
        {
            Report("FishingScreen.ShowCatchInfo", id, a, b, value, recordId);
            GameCharacter c = World.FindCharacterById(id);
            for (int i = 0; c == null && i < ScrollListScreen.items.Count(); i++)
            {
                GameCharacter listed = ScrollListScreen.items.Get(i) as GameCharacter;
                if (listed != null && listed.id == id)
                    c = listed;
            }
            if (c != null)
            {
                TextListScreen screen = TextListScreen.GetInstance();
                screen.LeftCommand = null;
                screen.MiddleCommand = null;
                // The panel is the tab's fallback, not a grid entry: its one page slot stays
                // empty, so the screen draws no grid cells and the entry paints the whole panel.
                ObjectList panel = new ObjectList();
                panel.Add(new CatchInfoItem(c, a, b, value, recordId));
                screen.OpenList(new string[] { FishingTexts.mainMenuCharacterLabel }, new ObjectList[] { null }, panel);
                screen.Show();
            }
            GameController.HideMessageBox();
        }
    }

    // The catch panel's action: nothing.
    public class EmptyAction : CommandAction
    {
        public override void Run() { }
    }

    // The catch panel's one entry; its icon step draws the whole panel.
    public class CatchInfoItem : SoftCommand
    {
        public GameCharacter character;
        public sbyte first, second;
        public int value;
        public short recordId;

        public CatchInfoItem(GameCharacter character, sbyte first, sbyte second, int value, short recordId)
            : base("", new EmptyAction())
        {
            this.character = character;
            this.first = first;
            this.second = second;
            this.value = value;
            this.recordId = recordId;
        }

        // The grid screen draws a tab's fallback through its cell draw: the panel ignores the cell.
        public override void Paint(DrawSurface surface, int x, int y)
        {
            DrawIcon(surface, x, y);
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            UiFont font = GameController.Font0;
            if (font == null)
                return;
            GameController.BeginScreenDraw(surface);
            int s = UiComponent.Unit;
            // Below the list's content top: the text-list screen's grid starts at its view's origin.
            int contentTop = GameController.ScrollView != null ? GameController.ScrollView.originY : 0;
            // The strip menu's caption height is its strip height, the margin the boxes' inner one.
            int top = ListMenu.stripHeight + 2 * UiComponent.LayoutValueA + 10 * s + (s - 1) * 30 + contentTop;
            int l = font.LineHeight();
            int c = GameController.ScreenWidth / 2;
            TextAlign anchor = TextAlign.Centre;
            character.PaintAt(surface, c, top);
            font.DrawString(surface, FishingTexts.nameLabel + character.name, c, top + l, anchor);
            font.DrawString(surface, FishingTexts.detailLabel + first + FishingTexts.firstSeparator + second + FishingTexts.secondSeparator, c, top + 2 * l, anchor);
            font.DrawString(surface, FishingTexts.catchValueLabel + value, c, top + 3 * l, anchor);
            font.DrawString(surface, FishingTexts.catchUnitLabel + FishingTexts.catchUnitText, c, top + 4 * l, anchor);
            MapLabel record = recordId != -1 ? GameDataCache.GetInstance().GetRecord(recordId) as MapLabel : null;
            if (record != null)
                record.Paint(surface, 0, c, top + 6 * l, 0, DrawSurface.HCenter | DrawSurface.VCenter);
        }
    }
}
