namespace Game.Screens
{
    // The detail screen's pending object, which a lost connection clears.
    public static class DetailScreen
    {
        public static object PendingObject;
    }
}
