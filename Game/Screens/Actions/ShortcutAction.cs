using Game.Foundation;

namespace Game.Screens
{
    // One of the four codes of the shortcut ring: unless the player stands in state 2, its
    // position is reported and 57 carries the code.
    public class ShortcutAction : CommandAction
    {
        public readonly sbyte code;

        public ShortcutAction(sbyte code)
        {
            this.code = code;
        }

        public override void Run()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null && player.state == 2)
                return;
            GameScreen.GetInstance().SendPlayerPosition();
            GameScreen.Maps.SendCmd57(code);
        }
    }
}
