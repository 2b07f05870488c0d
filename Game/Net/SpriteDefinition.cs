using Game.Foundation;
using Game.UI;

namespace Game.Net
{
    // A cut-out animation as -84 sends it, kept in the game data cache's sprite-definition list:
    // the sheet, the rectangles cut from it and the sequences that place them. flags holds the
    // sequence shown at each step; its length is the animation's length in steps.
    public class SpriteDefinition
    {
        public sbyte[] flags;
        public FrameRegion[] frames;
        public GameImage image;
        public SpriteSequence[] sequences;
        public short id;

        // The first rectangle whose id is that number, or null.
        public FrameRegion FindPart(int number)
        {
            if (frames == null)
                return null;
            sbyte wanted = (sbyte)number;
            for (int i = 0; i < frames.Length; i++)
                if (frames[i] != null && frames[i].id == wanted)
                    return frames[i];
            return null;
        }

        // Draws the sequence of a step at (x, y) in map units: each position's rectangle of the
        // sheet at its offset. A step, sequence or rectangle number the definition lacks (server
        // data) draws nothing for it; a definition without a sheet draws nothing.
        public void DrawFrame(DrawSurface surface, int x, int y, int step)
        {
            if (image == null || flags == null || sequences == null || step < 0 || step >= flags.Length)
                return;
            int number = flags[step];
            if (number < 0 || number >= sequences.Length || sequences[number] == null)
                return;
            SpriteSequence sequence = sequences[number];
            if (sequence.offsetsA == null || sequence.offsetsB == null || sequence.frameIndexes == null)
                return;
            int u = UiComponent.Unit;
            int n = sequence.offsetsA.Length;
            for (int i = 0; i < n && i < sequence.offsetsB.Length && i < sequence.frameIndexes.Length; i++)
            {
                FrameRegion rect = FindPart(sequence.frameIndexes[i]);
                if (rect == null)
                    continue;
                surface.DrawRegion(image, rect.x * u, rect.y * u, rect.width * u, rect.height * u, 0,
                                   x * u + sequence.offsetsA[i] * u, y * u + sequence.offsetsB[i] * u, 0);
            }
        }
    }

    // The rectangles placed by one sequence: rectangle number, x and y offset of each position.
    // The number of positions is the length of offsetsA.
    public class SpriteSequence
    {
        public sbyte[] frameIndexes;
        public short[] offsetsA;
        public short[] offsetsB;
    }
}
