using Game.Foundation;

namespace Game.Screens
{
    // An entry of the eight-entry action ring: the player's action becomes the code (the neutral
    // pose 4 for the first entry) and goes out with 57.
    public class ActionMenuAction : CommandAction
    {
        public readonly int position;
        public readonly sbyte code;

        public ActionMenuAction(int position, sbyte code)
        {
            this.position = position;
            this.code = code;
        }

        public override void Run()
        {
            GameScreen.GetInstance().SendPlayerAction(position == 0 ? 4 : code);
        }
    }
}
