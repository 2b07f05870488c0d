using MirelEngine;

namespace Game.UI
{
    // The stand-ins of the UI, screen and area families say each call on one line, so that a
    // run's log shows what the foundation asked of them. The issues that build those families
    // delete the stand-ins and this.
    public static class StandInLog
    {
        public const string Prefix = "[stand-in] ";

        public static void Call(string what)
        {
            Debug.Log(Prefix + what);
        }
    }
}
