using MirelEngine;

namespace Game.Foundation
{
    // The logical screen size, fixed once at start: halved on screens wider than 1200 pixels.
    public static class ScreenScaler
    {
        public static bool Halved;
        public static float Width;
        public static float Height;
        public static int Density = 1;

        public static void Init()
        {
            Debug.Log("Screen " + Screen.width + " x " + Screen.height);
            InitFor(Screen.width, Screen.height);
        }

        // The same for a screen of that size (Init passes the engine's); Density starts from its
        // initial 1, as for the one call at start.
        public static void InitFor(int screenWidth, int screenHeight)
        {
            Density = 1;
            Width = screenWidth;
            Height = screenHeight;
            Halved = false;
            if (screenWidth > 1200)
            {
                Halved = true;
                Width = screenWidth / 2;
                Height = screenHeight / 2;
                Density = 2;
            }
            else if (screenWidth > 480)
            {
                Density = 2;
            }
        }

        public static float ToLogicalX(float x)
        {
            return Halved ? x * Width / Screen.width : x;
        }

        public static float ToLogicalY(float y)
        {
            return Halved ? y * Height / Screen.height : y;
        }
    }
}
