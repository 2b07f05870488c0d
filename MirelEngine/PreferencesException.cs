using System;

namespace MirelEngine
{
    // Raised when a preference cannot be stored.
    public sealed class PreferencesException : Exception
    {
        public PreferencesException(string error) : base(error)
        {
        }
    }
}
