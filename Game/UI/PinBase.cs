namespace Game.UI
{
    // The pins' abstract base: two empty operations, no state.
    public abstract class PinBase
    {
        public virtual void Place(int a, int b, int c) { }
        public virtual void Clear() { }
    }
}
