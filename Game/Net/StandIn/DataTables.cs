namespace Game.Net
{
    // Stand-in of the item data tables: the loaded version (-1 none) that a loss and a logout
    // reset and state 10 tests. Its issue replaces it.
    public static class DataTables
    {
        public static int LoadedVersion = -1;
    }
}
