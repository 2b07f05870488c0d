/*
 * Builds the shared state on the first call; later callers get the same object.
 */
#include "Classes/ShellState.h"

ShellState& GetShellState()
{
    static ShellState state;
    return state;
}
