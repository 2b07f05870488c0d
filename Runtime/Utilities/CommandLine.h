#pragma once
// The process arguments and the two switches derived from them: batch mode ("-batchmode") and
// automated mode ("-automated"). Either makes the player non-interactive.

// Keeps argc and argv (referenced, not copied: they must outlive every query) and derives the
// switches. Called once by main before anything reads them.
void ParseCommandLine(int argc, const char* const* argv);

// True when any stored argument, the program path included, is "-" followed by name, ignoring
// ASCII case.
bool HasArgument(const char* name);

// True when neither batch mode nor automated mode is set.
bool IsInteractiveMode();
