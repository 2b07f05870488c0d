namespace MirelEngine
{
    // Run once when the engine has loaded this module: the class library's console output goes
    // into the engine log from then on.
    internal static class ModuleStartupHook
    {
        public static void Init()
        {
            MirelLogWriter.Init();
        }
    }
}
