/*
 * Keeps a small fixed table of class callbacks keyed by class ID, filled by installs and scanned
 * linearly by lookups. An install first overwrites an existing entry; only a new class is checked
 * against the class list and the table's capacity. Nothing here locks.
 */
#include "Runtime/BaseClasses/InstalledClassRegistration.h"

#include "Runtime/BaseClasses/EngineClassList.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
    // Whether the class list has a row for the class whose code is not built (its registration
    // can be installed).
#define MIREL_INSTALLABLE_Built false
#define MIREL_INSTALLABLE_BuiltNoEntry false
#define MIREL_INSTALLABLE_Pending true
#define MIREL_INSTALLABLE_Placeholder true
#define MIREL_INSTALLABLE_ROW(Name, Base, Abstract, Callbacks, State) \
    if (classID == ClassID(Name)) return MIREL_INSTALLABLE_##State;
    bool HasInstallableRow(int classID)
    {
        // Each row becomes an if that returns the value its State selects, so a State without a
        // macro above fails to compile.
        MIREL_ENGINE_CLASSES(MIREL_INSTALLABLE_ROW)
        return false;
    }
#undef MIREL_INSTALLABLE_ROW
#undef MIREL_INSTALLABLE_Placeholder
#undef MIREL_INSTALLABLE_Pending
#undef MIREL_INSTALLABLE_BuiltNoEntry
#undef MIREL_INSTALLABLE_Built

    struct InstalledRegistration
    {
        int classID;
        ClassCallbacks callbacks;
    };
    constexpr int kMaxInstalledRegistrations = 8;
    constinit InstalledRegistration s_InstalledRegistrations[kMaxInstalledRegistrations] = {};
    constinit int s_InstalledRegistrationCount = 0;
}

void InstallClassRegistration(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                              ClassCallback* postInitialize, ClassCallback* cleanup)
{
    const ClassCallbacks callbacks {registerClass, initialize, postInitialize, cleanup};
    for (int i = 0; i < s_InstalledRegistrationCount; ++i)
    {
        if (s_InstalledRegistrations[i].classID == classID)
        {
            s_InstalledRegistrations[i].callbacks = callbacks;
            return;
        }
    }
    // Entries are never removed: with eight classes held, a ninth is refused with this same error,
    // while replacing one of the eight still succeeds above.
    if (!HasInstallableRow(classID) || s_InstalledRegistrationCount == kMaxInstalledRegistrations)
    {
        ErrorString("InstallClassRegistration: the class has no row to take the registration");
        return;
    }
    s_InstalledRegistrations[s_InstalledRegistrationCount++] = InstalledRegistration {classID, callbacks};
}

const ClassCallbacks* FindInstalledClassRegistration(int classID)
{
    // The result points into the static table, so it stays valid, and a later install for the same
    // class changes what it shows.
    for (int i = 0; i < s_InstalledRegistrationCount; ++i)
        if (s_InstalledRegistrations[i].classID == classID)
            return &s_InstalledRegistrations[i].callbacks;
    return nullptr;
}
