namespace MirelEngine
{
    // The kind of a log entry, as the engine hands it to a log callback.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }
}
