namespace Game.Screens
{
    // Stand-in of the server-choice screen's selection, which the controller's connection start
    // reads. The screens issue replaces it.
    public static class ServerChoiceScreen
    {
        public static int SelectedGroup;
        public static int SelectedServer;
    }
}
