using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace MirelEngine
{
    // The class library's standard output, routed into the engine log: every character or string
    // written goes to the engine at once (no buffering, no line assembly here).
    public sealed class MirelLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToMirelLog(string s);

        // Installs a writer as the console's standard output.
        public static void Init()
        {
            Console.SetOut(new MirelLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToMirelLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToMirelLog(s);
        }
    }
}
