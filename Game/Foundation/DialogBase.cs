namespace Game.Foundation
{
    // The base of the game's modal dialogs: a UiComponent with one more operation after its
    // nine, Show, which each dialog defines (the message box's does nothing: its own show
    // operations make it the open dialog).
    public abstract class DialogBase : UiComponent
    {
        protected DialogBase() { }

        public abstract void Show();
    }
}
