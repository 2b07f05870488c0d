namespace Game.UI
{
    // A label with two values (-1 for none each), received from the server as a list and shown
    // by one game screen. Filled by its message handler; no behaviour of its own.
    public class NamedValuePair
    {
        public string name;
        public int first;
        public int second;

        public NamedValuePair() { }
    }
}
