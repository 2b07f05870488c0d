using System.Runtime.CompilerServices;

// The game's probe module reaches the test hooks (resets of shared state).
[assembly: InternalsVisibleTo("GameTestScripts")]
