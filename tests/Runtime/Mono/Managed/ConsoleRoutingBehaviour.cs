using System;
using MirelEngine;

namespace MirelTests
{
    // A player level's script that writes through the class library's console in Start: a line,
    // a string and a character through Console.Out, and a formatted line; then
    // "[console] done" through the engine's own log.
    public class ConsoleRoutingBehaviour : MonoBehaviour
    {
        void Start()
        {
            Console.WriteLine("[console] line");
            Console.Out.Write("[console] string");
            Console.Out.Write('\n');
            Console.WriteLine("[console] formatted {0} {1}", 7, "seven");
            Debug.Log("[console] done");
        }
    }
}
