using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // Stand-in of the animation a character carries (the hug of an interaction): what the
    // character calls of it. The celebration burst is EffectBurst's. The effects issue replaces it.
    public class CharacterEffect
    {
        public int x;
        public int y;

        public CharacterEffect(int x, int y)
        {
            this.x = x;
            this.y = y;
            StandInValues.Call("CharacterEffect created", x, y);
        }

        public void Update() { StandInValues.Call("CharacterEffect.Update"); }
        public void Draw(DrawSurface surface) { StandInValues.Call("CharacterEffect.Draw"); }

    }
}
