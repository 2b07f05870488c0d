using Game.Foundation;

namespace Game.Screens
{
    // Stand-in of the fishing screen: what the map screen uses of it, the lookup of a
    // character's line among the map's fishing lines (GameScreen.fishingLines). The fishing
    // screen's issue replaces it and its line.
    public class FishingScreen
    {
        // The first line on the map whose character has that id, or null.
        public static FishingLine FindLine(int id)
        {
            ObjectList lines = GameScreen.fishingLines;
            for (int i = 0; lines != null && i < lines.Count(); i++)
            {
                FishingLine line = lines.Get(i) as FishingLine;
                if (line != null && line.character != null && line.character.id == id)
                    return line;
            }
            return null;
        }
    }

    // Stand-in of a fishing line: only the character that holds it.
    public class FishingLine
    {
        public GameCharacter character;
    }
}
