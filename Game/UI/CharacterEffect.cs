using Game.Foundation;

namespace Game.UI
{
    // The animation a character carries (made at the character's point when an interaction's
    // hug starts); updated and drawn with the character, dropped with it. It has no picture of
    // its own, so its steps change nothing.
    public class CharacterEffect
    {
        public int x;
        public int y;

        public CharacterEffect(int x, int y)
        {
            this.x = x;
            this.y = y;
        }

        public void Update() { }
        public void Draw(DrawSurface surface) { }
    }
}
