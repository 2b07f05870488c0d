using MirelEngine;

namespace MirelTests
{
    // The on-screen keyboard's value-type answers, read from compiled code as scripts read them.
    public static class KeyboardProbe
    {
        // iPhoneKeyboard.area as x, y, width, height.
        public static void Area(float[] result)
        {
            Rect area = iPhoneKeyboard.area;
            result[0] = area.x;
            result[1] = area.y;
            result[2] = area.width;
            result[3] = area.height;
        }
    }
}
