/*
 * Keeps the table of classes by ID and runs their start-up and shutdown callbacks. RegisterClass
 * stores callbacks; InitializeClasses runs the register callbacks, which are expected to create
 * ClassInfo records through RegisterClassInfo, and then builds bit tables of existing classes and
 * their ancestors. The initialize, post-initialize and cleanup stages each walk the callback table
 * in ascending ID order. Flags and progress marks record how far the stages have come, so a class
 * registered late is brought up to the same point. Cleanup drops the callbacks but keeps the
 * records.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

namespace
{
    // Orders names by their text, not by pointer, so a lookup works with a string held in any
    // buffer.
    struct CStringLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    // Allocated once and never freed, so the reference stays valid even while static objects are
    // destroyed at exit.
    const std::string& EmptyClassName()
    {
        static const std::string* empty = new std::string();
        return *empty;
    }
}

// Records sit in the map's nodes, so their addresses (the base pointers, the name map's keys)
// stay valid for the life of the registry.
struct ClassRegistry::Maps
{
    std::map<int, ClassInfo, std::less<int>, STLAllocator<std::pair<const int, ClassInfo>, kMemPermanent>> classes;
    std::map<const char*, int, CStringLess, STLAllocator<std::pair<const char* const, int>, kMemPermanent>> names;
};

ClassRegistry::ClassRegistry()
    : m_Maps(new (MIREL_MALLOC(kMemPermanent, sizeof(Maps))) Maps())
    , m_Callbacks(nullptr)
    , m_DerivedBits(kMemPermanent)
    , m_ExistsBits(kMemPermanent)
    , m_InfoByID(kMemPermanent)
    , m_ClassCount(0)
    , m_MatrixSize(0)
    , m_ClassesSetUp(false)
    , m_InitializedBelow(0)
    , m_PostInitializedBelow(0)
{
}

ClassRegistry::~ClassRegistry()
{
    // These objects were built by placement new in raw memory, so each needs its destructor run by
    // hand before the memory is freed.
    if (m_Callbacks != nullptr)
    {
        m_Callbacks->~dynamic_array();
        MIREL_FREE(kMemPermanent, m_Callbacks);
    }
    m_Maps->~Maps();
    MIREL_FREE(kMemPermanent, m_Maps);
}

void ClassRegistry::RegisterClass(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                                  ClassCallback* postInitialize, ClassCallback* cleanup)
{
    // The ID is used as an index into the callback table, so a negative one is dropped.
    if (classID < 0)
        return;
    if (m_Callbacks == nullptr)
        m_Callbacks = new (MIREL_MALLOC(kMemPermanent, sizeof(dynamic_array<ClassCallbacks>))) dynamic_array<ClassCallbacks>(kMemPermanent);
    // The table is indexed by ID and may have gaps: registering 82 in a table of 5 grows it to 83.
    // The new slots are uninitialised and must be emptied, or the stages would call garbage
    // pointers.
    if (static_cast<size_t>(classID) >= m_Callbacks->size())
    {
        const size_t oldSize = m_Callbacks->size();
        m_Callbacks->resize_uninitialized(static_cast<size_t>(classID) + 1);
        for (size_t i = oldSize; i < m_Callbacks->size(); ++i)
            (*m_Callbacks)[i] = ClassCallbacks {};
    }

    ClassCallbacks& entry = (*m_Callbacks)[classID];
    // Read before the slot is overwritten. A duplicate is logged, yet its callbacks still replace
    // the earlier ones.
    const bool duplicate = !entry.IsEmpty();
    if (duplicate)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        MIREL_LOG_ENTRY(message, kLogModeAllocatorError, 0);
    }
    entry = ClassCallbacks { registerClass, initialize, postInitialize, cleanup };
    // A stage that has already run would otherwise never reach the class, while the cleanup
    // stage would. A duplicate is left to the stages as before: its class went through them.
    if (!duplicate)
        CatchUpLateClass(classID, entry);
}

void ClassRegistry::CatchUpLateClass(int classID, const ClassCallbacks& callbacks)
{
    const size_t index = static_cast<size_t>(classID);
    if (m_ClassesSetUp && callbacks.registerClass != nullptr)
    {
        callbacks.registerClass();
        // The bit tables have a fixed size after set-up, so a class at or above m_MatrixSize
        // cannot be marked in them and is only reported.
        if (static_cast<unsigned>(classID) >= m_MatrixSize && GetClassInfo(classID) != nullptr)
            MIREL_LOG_ENTRY("Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the highest possible classID used in a player + 1.",
                            kLogModeAllocatorError, 0);
        // The callback may have made records of bases as well.
        for (unsigned i = 0; i < m_MatrixSize; ++i)
        {
            // Existing bits mark classes handled earlier, so only records that are new since
            // set-up are added.
            if (GetClassInfo(static_cast<int>(i)) != nullptr && !ClassExists(static_cast<int>(i)))
                SetClassBits(i);
        }
    }
    if (index < m_InitializedBelow && callbacks.initialize != nullptr)
        callbacks.initialize();
    if (index < m_PostInitializedBelow && callbacks.postInitialize != nullptr)
        callbacks.postInitialize();
}

// Marks class i as existing and fills its row of the ancestor matrix. m_MatrixSize must be set and
// both bit arrays sized first, and the base records must already be linked.
void ClassRegistry::SetClassBits(unsigned i)
{
    const unsigned n = m_MatrixSize;
    // One bit per class in 32-bit words: class 40 is bit 8 of word 1.
    m_ExistsBits[i >> 5] |= 1u << (i & 31);
    // Walking the base chain from class i marks i itself and each of its ancestors.
    for (const ClassInfo* ancestor = GetClassInfo(static_cast<int>(i)); ancestor != nullptr; ancestor = ancestor->base)
    {
        const int j = ancestor->classID;
        // An ancestor outside the matrix has no column, but the walk goes on because those above
        // it may have one.
        if (j < 0 || static_cast<unsigned>(j) >= n)
            continue;
        // Row i, column j. With n = 200, class 82 and ancestor 180 give bit 180 + 82 × 200 =
        // 16580, which is bit 4 of word 518.
        const size_t bit = static_cast<size_t>(j) + static_cast<size_t>(i) * n;
        m_DerivedBits[bit >> 5] |= 1u << (bit & 31);
    }
}

const ClassInfo* ClassRegistry::RegisterClassInfo(int classID, int baseClassID, const char* name, size_t size,
                                                  ObjectFactoryFunction* factory, bool isAbstract)
{
    // The first registration wins: a repeated ID returns the existing record and ignores the other
    // arguments.
    auto found = m_Maps->classes.find(classID);
    if (found != m_Maps->classes.end())
        return &found->second;

    // The base must be registered before the derived class. If its record is not found, the link
    // stays null and is not filled in later, which cuts the ancestor chain at this class.
    const ClassInfo* base = nullptr;
    auto baseFound = m_Maps->classes.find(baseClassID);
    if (baseFound != m_Maps->classes.end())
        base = &baseFound->second;

    ClassInfo& info = m_Maps->classes.emplace(classID, ClassInfo { base, factory, classID, name, size, isAbstract }).first->second;
    // The key points into the record's own name string, not the caller's, so it lives as long as
    // the record. If two classes share a name, the first one keeps it.
    m_Maps->names.emplace(info.name.c_str(), classID);
    // Small non-negative IDs also go into an array indexed by ID, which spares them the map
    // search; other IDs are found through the map alone.
    if (classID >= 0 && classID < kDirectLookupLimit)
    {
        if (static_cast<size_t>(classID) >= m_InfoByID.size())
            m_InfoByID.resize(static_cast<size_t>(classID) + 1);     // new entries null
        m_InfoByID[static_cast<size_t>(classID)] = &info;     // map nodes stay where they are
    }
    return &info;
}

bool ClassRegistry::InitializeClasses()
{
    if (m_Callbacks == nullptr)
        return false;

    // A register callback may register further classes, so the table is read again each time.
    for (size_t i = 0; i < m_Callbacks->size(); ++i)
    {
        // The pointer is copied out before the call because the callback may grow the table and
        // move its storage.
        ClassCallback* registerClass = (*m_Callbacks)[i].registerClass;
        if (registerClass != nullptr)
            registerClass();
    }

    // The map is ordered by ID, so its last key is the highest: if that is 181, the matrix needs
    // 182 rows.
    const int highest = m_Maps->classes.empty() ? 0 : m_Maps->classes.rbegin()->first + 1;
    // A count set beforehand is kept even when it is too low. The mismatch is logged, and classes
    // beyond the count get no bits.
    if (m_ClassCount == 0)
        m_ClassCount = highest;
    else if (m_ClassCount < highest)
        MIREL_LOG_ENTRY("Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the highest possible classID used in a player + 1.",
                        kLogModeAllocatorError, 0);
    if (m_ClassCount <= 0)
        return false;

    const unsigned n = static_cast<unsigned>(m_ClassCount);
    m_DerivedBits.clear();
    // Rounded up to whole words: n = 182 needs 33,124 bits, so 1036 words. Clearing first drops
    // the bits of an earlier start-up.
    m_DerivedBits.resize((static_cast<size_t>(n) * n + 31) / 32);
    m_ExistsBits.clear();
    m_ExistsBits.resize((n + 31) / 32);

    // Set before the loop because SetClassBits uses it as the row length.
    m_MatrixSize = n;
    for (unsigned i = 0; i < n; ++i)
    {
        if (GetClassInfo(static_cast<int>(i)) != nullptr)
            SetClassBits(i);
    }
    // From here on RegisterClass runs a new class's register callback at once instead of leaving
    // it in the table.
    m_ClassesSetUp = true;
    return true;
}

void ClassRegistry::CallInitializeClassCallbacks()
{
    for (size_t i = 0; m_Callbacks != nullptr && i < m_Callbacks->size(); ++i)
    {
        // Set first: a class this callback registers below it is called at once.
        m_InitializedBelow = i + 1;
        ClassCallback* callback = (*m_Callbacks)[i].initialize;
        if (callback != nullptr)
            callback();
    }
    // Every ID now counts as passed, even one past the table's end, so a class registered later is
    // initialised immediately.
    m_InitializedBelow = SIZE_MAX;
}

void ClassRegistry::CallPostInitializeClassCallbacks()
{
    for (size_t i = 0; m_Callbacks != nullptr && i < m_Callbacks->size(); ++i)
    {
        // Moved forward before the call for the same reason as in the initialize stage: a class
        // added at or below this slot would otherwise be missed by the loop.
        m_PostInitializedBelow = i + 1;
        ClassCallback* callback = (*m_Callbacks)[i].postInitialize;
        if (callback != nullptr)
            callback();
    }
    m_PostInitializedBelow = SIZE_MAX;
}

// Runs the cleanup callbacks in ascending ID order, then frees the table they came from. The
// ClassInfo records and names stay, so pointers to them remain valid and a second start-up finds
// them already made.
void ClassRegistry::CallCleanupClassCallbacks()
{
    for (size_t i = 0; m_Callbacks != nullptr && i < m_Callbacks->size(); ++i)
    {
        ClassCallback* callback = (*m_Callbacks)[i].cleanup;
        if (callback != nullptr)
            callback();
    }
    if (m_Callbacks != nullptr)
    {
        m_Callbacks->~dynamic_array();
        MIREL_FREE(kMemPermanent, m_Callbacks);
        m_Callbacks = nullptr;
    }
    // Start-up may run again: registrations go to the table until its stages run.
    m_ClassesSetUp = false;
    // With both marks at zero, no ID counts as passed, so the next start-up's registrations wait
    // for their stages.
    m_InitializedBelow = 0;
    m_PostInitializedBelow = 0;
}

ClassCallbacks ClassRegistry::GetCallbacks(int classID) const
{
    // An ID outside the table yields an empty set, the same answer as for a gap. The result is a
    // copy, so it survives later growth of the table.
    if (m_Callbacks == nullptr || classID < 0 || static_cast<size_t>(classID) >= m_Callbacks->size())
        return ClassCallbacks {};
    return (*m_Callbacks)[classID];
}

const ClassInfo* ClassRegistry::GetClassInfoOutsideTable(int classID) const
{
    if (classID >= 0 && classID < kDirectLookupLimit)
        return nullptr;     // the table holds every such ID that has a record
    auto found = m_Maps->classes.find(classID);
    return found != m_Maps->classes.end() ? &found->second : nullptr;
}

int ClassRegistry::GetSuperClassID(int classID) const
{
    const ClassInfo* info = GetClassInfo(classID);
    // The answer 0 covers an unknown class as well as one without a base, so callers cannot tell
    // these apart by it.
    if (info == nullptr || info->base == nullptr)
        return 0;
    return info->base->classID;
}

// Gives -1 for a null or unregistered name; 0 can be a real class ID.
int ClassRegistry::StringToClassID(const char* name) const
{
    if (name == nullptr)
        return -1;
    auto found = m_Maps->names.find(name);
    return found != m_Maps->names.end() ? found->second : -1;
}

const std::string& ClassRegistry::ClassIDToString(int classID) const
{
    const ClassInfo* info = GetClassInfo(classID);
    return info != nullptr ? info->name : EmptyClassName();
}

size_t ClassRegistry::GetRegisteredClassCount() const
{
    return m_Maps->classes.size();
}

// Appends in ascending ID order without clearing out first, so results of several calls can be
// gathered in one array.
void ClassRegistry::FindAllDerivedClasses(int baseClassID, dynamic_array<int>& out, bool onlyNonAbstract) const
{
    for (const auto& [classID, info] : m_Maps->classes)
    {
        if (!IsDerivedFrom(classID, baseClassID))
            continue;
        if (onlyNonAbstract && info.isAbstract)
            continue;
        out.push_back(classID);
    }
}

namespace ClassRegistryDetail
{
    // Constant-initialised, so it is already null before any static constructor runs, and classes
    // can be registered from static constructors in any order.
    constinit ClassRegistry* g_Instance = nullptr;

    ClassRegistry& CreateInstance()
    {
        // Never destroyed: class records live until the process ends.
        static ClassRegistry* instance = new (MIREL_MALLOC(kMemPermanent, sizeof(ClassRegistry))) ClassRegistry();
        g_Instance = instance;
        return *instance;
    }
}

void RegisterClass(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                   ClassCallback* postInitialize, ClassCallback* cleanup)
{
    GetClassRegistry().RegisterClass(classID, registerClass, initialize, postInitialize, cleanup);
}

void RegisterMaximumClassID()
{
    GetClassRegistry().SetMaximumClassID(kMaximumClassID);
}

void CallInitializeClassCallbacks()
{
    GetClassRegistry().CallInitializeClassCallbacks();
}

void CallPostInitializeClassCallbacks()
{
    GetClassRegistry().CallPostInitializeClassCallbacks();
}

int StringToClassID(const char* name)
{
    return GetClassRegistry().StringToClassID(name);
}

int StringToClassIDString(const std::string& name)
{
    // The lookup sees a C string, so a name with an embedded null character is compared only up to
    // it.
    return GetClassRegistry().StringToClassID(name.c_str());
}

// The reference may be kept: it names either a record's own string or the shared empty one, and
// neither is destroyed while the process runs.
const std::string& ClassIDToString(int classID)
{
    return GetClassRegistry().ClassIDToString(classID);
}
