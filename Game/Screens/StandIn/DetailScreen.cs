namespace Game.Screens
{
    // Stand-in of the detail screen's pending object, which a lost connection clears. The
    // screens issue replaces it.
    public static class DetailScreen
    {
        public static object PendingObject;
    }
}
