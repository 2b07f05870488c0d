#pragma once
// The registration callbacks of classes whose code sits above the class registration (the
// animation components, the master server interface, the scripting bridge's script components
// and scripts): each area installs them before RegisterAllClasses runs, and that row of the class
// list then registers them instead of the row's placeholder or pending record.
#include "Runtime/BaseClasses/ClassRegistry.h"

// Installs the callbacks of a class whose row is not built (installing again replaces the
// earlier callbacks); a class without such a row is refused with an error. Main thread, during
// start-up.
void InstallClassRegistration(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                              ClassCallback* postInitialize, ClassCallback* cleanup);

// The callbacks installed for a class, or null.
const ClassCallbacks* FindInstalledClassRegistration(int classID);
