#pragma once
// Start-up registration of every engine class: RegisterAllClasses sets the class count and runs
// the registration routine of each class with a callback-table entry, in ascending class ID.
#include "Runtime/BaseClasses/EngineClassList.h"
#include "Runtime/BaseClasses/InstalledClassRegistration.h"

void RegisterAllClasses();

// One routine per class with an entry: calls RegisterClass with the class's callbacks and
// returns its class ID.
#define MIREL_DECLARE_REGISTRATION_Built(Name) int RegisterClass_##Name();
#define MIREL_DECLARE_REGISTRATION_Pending(Name) int RegisterClass_##Name();
#define MIREL_DECLARE_REGISTRATION_Placeholder(Name) int RegisterClass_##Name();
#define MIREL_DECLARE_REGISTRATION_BuiltNoEntry(Name)
#define MIREL_DECLARE_REGISTRATION(Name, Base, Abstract, Callbacks, State) MIREL_DECLARE_REGISTRATION_##State(Name)
MIREL_ENGINE_CLASSES(MIREL_DECLARE_REGISTRATION)
#undef MIREL_DECLARE_REGISTRATION
#undef MIREL_DECLARE_REGISTRATION_BuiltNoEntry
#undef MIREL_DECLARE_REGISTRATION_Placeholder
#undef MIREL_DECLARE_REGISTRATION_Pending
#undef MIREL_DECLARE_REGISTRATION_Built
