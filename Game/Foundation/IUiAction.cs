namespace Game.Foundation
{
    // One deferred piece of work: a button's or menu entry's action, or an item of the
    // controller's main-thread queue.
    public interface IUiAction
    {
        void Run();
    }
}
