namespace Game.Foundation
{
    // Base of the game's one-method action classes: each button or menu entry derives from it,
    // keeps the few values it needs and overrides Run. The base hides the message box.
    public class CommandAction : IUiAction
    {
        public virtual void Run()
        {
            GameController.HideMessageBox();
        }
    }
}
