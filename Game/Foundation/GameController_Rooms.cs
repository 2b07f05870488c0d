namespace Game.Foundation
{
    // The controller's room flags. Main thread only.
    public partial class GameController
    {
        // 1 once the room screen or the hall waits for the player to join a table; joining a table
        // sets it back to 0.
        public static int RoomWaitFlag;
        // Set while a list keeps its scroll position across a reply; the hall's leave clears it.
        public static bool ListScrollFlag;
    }
}
