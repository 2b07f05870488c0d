namespace Game.Foundation
{
    // The base of the game's modal dialogs: a UiComponent with two more operations after its
    // nine, Show, which each dialog defines (the message box's does nothing: its own show
    // operations make it the open dialog), and Relayout.
    public abstract class DialogBase : UiComponent
    {
        protected DialogBase() { }

        public abstract void Show();

        // Lays the dialog out again after a screen size change; nothing by default.
        public virtual void Relayout() { }
    }
}
