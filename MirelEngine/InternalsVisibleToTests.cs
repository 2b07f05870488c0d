using System.Runtime.CompilerServices;

// The tests' managed module calls the engine API's internal members (the native controls and
// window calls behind the public GUI) from compiled code, as the public members do.
[assembly: InternalsVisibleTo("MirelTestScripts")]
[assembly: InternalsVisibleTo("GameTestScripts")]
