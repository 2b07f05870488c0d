namespace Game.UI
{
    // Stand-in of the shared list menu; the controller re-centres it after a size change. The UI
    // issue replaces it.
    public partial class ListMenu
    {
        // Null until GetInstance.
        public static ListMenu Instance;

        public static ListMenu GetInstance()
        {
            StandInLog.Call("ListMenu.GetInstance");
            if (Instance == null)
                Instance = new ListMenu();
            return Instance;
        }

        public void CenterOnScreen() { StandInLog.Call("ListMenu.CenterOnScreen"); }
    }
}
