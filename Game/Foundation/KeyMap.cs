using System.Collections;
using MirelEngine;

namespace Game.Foundation
{
    // Engine key codes to the game's key codes: letters, digits, space, "." and the at sign keep
    // their codes, the arrows, return, backspace and the two function keys become the game's
    // phone-style codes. 47 pairs; every other key translates to 0.
    public static class KeyMap
    {
        // Boxed engine KeyCode -> boxed int.
        static readonly Hashtable table = new Hashtable();

        static KeyMap()
        {
            for (int code = 'a'; code <= 'z'; code++)
                Add((KeyCode)code, code);
            for (int code = '0'; code <= '9'; code++)
                Add((KeyCode)code, code);
            Add(KeyCode.Space, 32);
            Add((KeyCode)46, 46);
            Add((KeyCode)64, 64);
            Add((KeyCode)273, -1);
            Add((KeyCode)274, -2);
            Add((KeyCode)276, -3);
            Add((KeyCode)275, -4);
            Add(KeyCode.Return, -5);
            Add(KeyCode.Backspace, -8);
            Add((KeyCode)282, -21);
            Add((KeyCode)283, -22);
        }

        static void Add(KeyCode key, int gameCode)
        {
            table[key] = gameCode;
        }

        public static int Count { get { return table.Count; } }

        // The game key code of an engine key code; 0 when the table has none.
        public static int Translate(int engineKeyCode)
        {
            object code = table[(KeyCode)engineKeyCode];
            return code != null ? (int)code : 0;
        }
    }
}
