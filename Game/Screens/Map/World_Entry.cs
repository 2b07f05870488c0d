namespace Game.Screens
{
    // The player's saved exit position, the two map codes that follow the current one, and the
    // entry onto a map by its id.
    public partial class World
    {
        // The player's saved map position (32-bit; the map entry request sends the low 16 bits);
        // -1 while no exit saved one (the map entry onto map 10 puts the player back there).
        public static int savedX = -1;
        public static int savedY = -1;

        // The two map codes that follow the current one (the asset set message sets them).
        public static int nextMapCode;
        public static int nextArea;

        // Enters the map whose id is code (LoadMap counts from 1); prerender unless b is 0.
        public void EnterMap(int code, int b)
        {
            LoadMap(code + 1, b != 0);
        }
    }
}
