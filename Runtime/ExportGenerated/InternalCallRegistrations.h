#pragma once
// Registration functions of the internal calls: each registers one native function under its
// managed name ("<namespace>.<class>::<method>"). RegisterAllInternalCalls calls them in the
// metadata order of the engine module.

void Register_MirelEngine_Debug_Internal_Log();
