using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // A sprite placement of -84, kept in the world's placement list and updated by the world
    // every frame: every value frames it spawns an AnimationSprite of its definition at a
    // character (layer 0, mode 0) or at its place, shortA times (-1 without limit).
    public class PlacedSprite
    {
        // The offset pairs of placement kind 2, or null.
        public short[] framesA;
        public short[] framesB;
        public short definitionId;
        // The sprites after which the placement ends; -1 no limit.
        public short shortA;
        // Frames between two spawns.
        public short value;
        // Radius of placement kind 1.
        public short extra;
        // The place (for layer 0 the followed character's position).
        public short posA;
        public short posB;
        // Frames towards the next spawn; starts equal to value, so the first sprite comes at once.
        public short valueCopy;
        // Sprites spawned so far.
        public short count;
        // The next offset pair of kind 2.
        public short index;
        // The character layer 0 follows.
        public int number;
        // The layer 0 to 3; 0 follows the character.
        public sbyte mode;
        // 0 at the place, 1 random within extra, 2 at the next offset pair.
        public sbyte kind;

        public void Update()
        {
            if (GameDataCache.GetInstance().FindRecordE(definitionId) == null)
                return;
            if (mode == 0)
            {
                GameCharacter character = World.FindCharacterById(number);
                if (character == null)
                {
                    World.Placements.Remove(this);
                    return;
                }
                posA = (short)character.x;
                posB = (short)character.y;
            }
            if (valueCopy == value)
            {
                valueCopy = 0;
                Spawn();
            }
            valueCopy++;
        }

        void Spawn()
        {
            AnimationSprite sprite = new AnimationSprite(definitionId, number, mode);
            sprite.SetPosition(posA, posB);
            int dx = 0, dy = 0;
            if (kind == 1)
            {
                int r = ScreenMath.Random(extra);
                int a = ScreenMath.Random(360);
                dx = (r * ScreenMath.CosTable(a)) >> 10;
                dy = -(r * ScreenMath.SinTable(a)) >> 10;
            }
            else if (kind == 2 && framesA != null && framesB != null && index < framesA.Length && index < framesB.Length)
            {
                dx = framesA[index];
                dy = framesB[index];
            }
            if (mode == 0)
            {
                sprite.offsetX = (short)dx;
                sprite.offsetY = (short)dy;
            }
            else
            {
                sprite.SetPosition(posA + dx, posB + dy);
            }
            count++;
            index++;
            if (framesA == null || index >= framesA.Length)
                index = 0;
            if (shortA != -1 && count >= shortA)
                World.Placements.Remove(this);
            ObjectList list = World.LayerList(mode, true);
            if (list == null)
                return;
            list.Add(sprite);
            if (mode == 0 || mode == 1)
                World.SortObjects(list);
        }
    }
}
