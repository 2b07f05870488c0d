namespace Game.Foundation
{
    // Receives the text of a finished on-screen keyboard (KeyboardInput).
    public interface ITextEntryListener
    {
        void OnTextEntered(string text);
    }
}
