using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // The game as it is when it starts, for the test levels that run no start hook (the host
    // level's HostProbe.Restart runs its start hook between the two steps): every static of the
    // game's module at its start value, and no on-screen keyboard left up by an earlier test (the
    // engine keeps it across tests; the layouts and hit tests that yield to it would see it).
    public static class StaticsReset
    {
        public static void Reset()
        {
            if (iPhoneKeyboard.visible)
            {
                // Opening takes the keyboard over from whoever opened it; closing it hides it.
                iPhoneKeyboard keyboard = iPhoneKeyboard.Open("", 0, false, false, false, false, "");
                keyboard.active = false;
            }
            GameStatics.Reset();
            GameStatics.RunWaiting();
        }
    }
}
