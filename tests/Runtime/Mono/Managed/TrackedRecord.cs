using System;

namespace MirelTests
{
    // A managed object that mirrors a native record: its first field holds the record's address.
    public class TrackedRecord
    {
        public IntPtr m_Record;
    }
}
