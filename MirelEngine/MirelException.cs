using System;
using System.Runtime.Serialization;

namespace MirelEngine
{
    // The engine's own exception: raised by engine code when a call from a script cannot be
    // carried out.
    public class MirelException : Exception
    {
        const int Result = unchecked((int)0x80004003);

        public MirelException() : base("A Mirel engine error occurred.")
        {
            HResult = Result;
        }

        public MirelException(string message) : base(message)
        {
            HResult = Result;
        }

        public MirelException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        // The serialised form keeps the result code the base reads back.
        protected MirelException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
