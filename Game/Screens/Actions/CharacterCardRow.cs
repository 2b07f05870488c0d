using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The first page of the character sheet: the character (and its companion beside it) at
    // the top centre, then centred lines 20 x scale apart: the name, the level line (the
    // player's from the player's stat record, only when one of its two bytes is above 0; another
    // character's from its own level bytes, with a skill line after it), the player's money line
    // and, when the player has a second amount, its line at the left edge.
    public class CharacterCardRow : GridRow
    {
        public readonly GameCharacter character;
        public readonly MapWalker companion;
        public readonly object extra;

        public CharacterCardRow(string label, IUiAction action, GameCharacter character, MapWalker companion, object extra)
            : base(label, action)
        {
            this.character = character;
            this.companion = companion;
            this.extra = extra;
        }

        // "a / b%", the second part only when b is above 0.
        static string Pair(int a, int b)
        {
            return b > 0 ? a + ActionTexts.LevelSeparator + b + ActionTexts.LevelSuffix : a.ToString();
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            int s = UiComponent.Unit;
            int cx = TextListScreen.panelWidth / 2;
            character.PaintAt(surface, cx, 60 * s);
            if (companion != null)
                companion.PaintAt(surface, cx + 15 * s, 60 * s);
            UiFont font = GameController.Font10;
            int line = 70 * s;
            font.DrawString(surface, ActionTexts.NameLabel + character.name, cx, line, TextAlign.Centre);
            line += 20 * s;
            GameCharacter player = GameSettings.Player;
            if (character == player)
            {
                SevenByteRecord stats = GameSettings.LayoutBox;
                if (stats != null && (stats.b6 > 0 || stats.b5 > 0))
                {
                    font.DrawString(surface, ActionTexts.DetailLabels[0] + stats.b6 + ActionTexts.LevelSeparator + stats.b5 + ActionTexts.LevelSuffix, cx, line, TextAlign.Centre);
                    line += 20 * s;
                }
            }
            else
            {
                font.DrawString(surface, ActionTexts.DetailLabels[0] + Pair(character.level, character.levelPercent), cx, line, TextAlign.Centre);
                line += 20 * s;
                font.DrawString(surface, ActionTexts.DetailLabels[1] + Pair(character.listByteA, character.listByteB), cx, line, TextAlign.Centre);
                line += 20 * s;
            }
            if (player == null)
                return;
            string amount = GameController.FormatNumber(player.GetBalance());
            GameController.Painter.DrawCurrencyLine(surface, cx - (font.MeasureString(amount) + 60), line);
            line += 20 * s;
            if (player.counters[1] != -1)
                font.DrawString(surface, GameScreen.GetInstance().FormatSecondAmount(player.counters[1]), 0, line, TextAlign.Left);
        }
    }
}
