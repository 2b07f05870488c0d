namespace MirelEngine
{
    // Formatting of script stack traces.
    public static class StackTraceUtility
    {
        // The project's folder with a trailing slash, as the engine reports it after loading the
        // assemblies: stack-trace file paths are shown relative to it.
        static string projectFolder = "";

        internal static string ProjectFolder
        {
            get { return projectFolder; }
        }

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }
    }
}
