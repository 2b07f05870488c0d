#pragma once
// Start-up registration of every engine class: RegisterAllClasses sets the class count and runs
// the registration routine of each class with a callback-table entry, in ascending class ID.
#include "Runtime/BaseClasses/EngineClassList.h"

typedef void ClassCallback();

void RegisterAllClasses();

// A class whose code sits above this area (the scripting bridge's script components, scripts and
// text assets) installs its own callbacks before RegisterAllClasses runs; its row then registers
// them instead of the row's placeholder or pending record. Installing again replaces the earlier
// callbacks. Main thread, during start-up.
void InstallClassRegistration(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                              ClassCallback* postInitialize, ClassCallback* cleanup);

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
