#pragma once
// Engine threads that call managed code attach themselves first. At most four threads are
// attached through this table at a time; attach and detach calls nest per thread.
#include "Runtime/Mono/ScriptingTypes.h"

const int kScriptingAttachSlots = 4;

// Nonzero when the calling thread is attached (the first attach of a thread attaches it to the
// runtime in `domain`); 0 when all four slots belong to other threads. Nothing is logged.
int AttachCurrentThreadToScripting(MonoDomain* domain);
// 1 when the calling thread was in the table (its count drops by one; at zero it is detached from
// the runtime and its slot freed); 0 otherwise.
int DetachCurrentThreadFromScripting();
