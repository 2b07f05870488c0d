#pragma once
// How a native function becomes an internal call. The managed declaration in MirelEngine/ is the
// one list of calls: the build writes RegisterAllInternalCalls from the compiled module
// (tools/InternalCallTableGenerator), calling RegisterIcall_<Class>_<Method> for each declared
// call in metadata order. A native file defines that function with one of the macros below, next
// to the native function it registers.
#include <vector>

// Registers `function` under `name` ("MirelEngine.<Class>::<Method>") with the runtime and
// remembers the name (the runtime copies it; the literal stays valid anyway).
void RegisterInternalCall(const char* name, const void* function);

// Every name registered so far, in registration order.
const std::vector<const char*>& GetRegisteredInternalCallNames();

// Defines RegisterIcall_<Class>_<Method>, registering `function` as
// "MirelEngine.<Class>::<Method>".
#define MIREL_INTERNAL_CALL(Class, Method, function) \
    void RegisterIcall_##Class##_##Method() \
    { \
        RegisterInternalCall("MirelEngine." #Class "::" #Method, reinterpret_cast<const void*>(&function)); \
    }

// The same for names that are not identifiers (a nested namespace, ".ctor"): `symbol` is the
// part after RegisterIcall_ (points written as underscores), `name` the full managed name.
#define MIREL_INTERNAL_CALL_NAMED(symbol, name, function) \
    void RegisterIcall_##symbol() \
    { \
        RegisterInternalCall(name, reinterpret_cast<const void*>(&function)); \
    }
