#pragma once
// The class registry: one record per engine class (base, factory, ID, name, instance size,
// abstract flag), the name and ID lookups, and the is-derived-from bit matrix that makes every
// type test one bit test.
//
// Registration has two stages. Start-up code calls RegisterClass with a class's callbacks
// (register, init, post-init, cleanup) into the callback table; Object::InitializeAllClasses
// then runs the register callbacks, which create the records (Object::RegisterClassInfo), and
// builds the bit sets. All of it runs on the main thread during start-up and shutdown; the type
// test and the lookups may be used from any thread afterwards (nothing changes any more).
// A class registered after a stage has run (tests and tools that add classes of their own once
// the engine has started) is taken through that stage at once, on the main thread while no other
// thread tests types: so a registration means the same whenever it happens.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Object;

// How an object is created (CreateObjectOfClass, the factories).
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,            // registered in the instance-ID map under the object-creation lock
    kCreateObjectFromNonMainThread = 1,  // left unregistered; the persistent manager registers it at integration
    kCreateObjectDefaultNoLock = 2,      // registered without taking the lock: the caller holds it
};

// Allocates an instance of the class on label and constructs it; assigns no instance ID.
// Abstract classes have a factory that returns null.
typedef Object* ObjectFactoryFunction(MemLabelId label, ObjectCreationMode mode);
typedef void ClassCallback();

struct ClassInfo
{
    const ClassInfo* base;             // null for Object
    ObjectFactoryFunction* factory;    // null for Object
    int classID;
    std::string name;
    size_t size;                       // instance size in bytes
    bool isAbstract;
};

// One entry of the callback table; any of the four may be null.
struct ClassCallbacks
{
    ClassCallback* registerClass;
    ClassCallback* initialize;
    ClassCallback* postInitialize;
    ClassCallback* cleanup;

    bool IsEmpty() const { return !registerClass && !initialize && !postInitialize && !cleanup; }
};

class ClassRegistry
{
public:
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Stores the callbacks in the class's entry. An entry that already has a callback is
    // reported ("ClassID: %d is already registered. ...") and overwritten all the same. A new
    // entry after InitializeClasses has its register callback run and its bits set at once
    // (an ID outside the bit sets is reported as too high a class ID), and its init and post-init
    // callbacks run when their stage has already passed its ID.
    void RegisterClass(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                       ClassCallback* postInitialize, ClassCallback* cleanup);
    // The class count N the bit sets are sized for (RegisterMaximumClassID sets 221).
    void SetMaximumClassID(int count) { m_ClassCount = count; }
    int GetMaximumClassID() const { return m_ClassCount; }

    // Creates the record unless one exists for classID (then returns that one unchanged).
    // baseClassID -1, or an ID without a record, gives a null base.
    const ClassInfo* RegisterClassInfo(int classID, int baseClassID, const char* name, size_t size,
                                       ObjectFactoryFunction* factory, bool isAbstract);

    // Runs the register callbacks in ascending class ID and builds the bit sets. False when no
    // class was registered or the class count is 0.
    bool InitializeClasses();
    void CallInitializeClassCallbacks();
    void CallPostInitializeClassCallbacks();
    // Runs the cleanup callbacks in ascending class ID and frees the callback table.
    void CallCleanupClassCallbacks();

    bool HasCallbackTable() const { return m_Callbacks != nullptr; }
    // The class's callback entry, or an empty one.
    ClassCallbacks GetCallbacks(int classID) const;

    // A table indexed by class ID (the IDs are small); the ordered map only for other IDs.
    const ClassInfo* GetClassInfo(int classID) const
    {
        if (static_cast<unsigned>(classID) < m_InfoByID.size())
            return m_InfoByID[static_cast<unsigned>(classID)];
        return GetClassInfoOutsideTable(classID);
    }
    int GetSuperClassID(int classID) const;
    int StringToClassID(const char* name) const;
    const std::string& ClassIDToString(int classID) const;
    size_t GetRegisteredClassCount() const;
    // Appends, in ascending class ID, every registered class that derives from baseClassID
    // (baseClassID itself included), skipping abstract ones when onlyNonAbstract is set.
    void FindAllDerivedClasses(int baseClassID, dynamic_array<int>& out, bool onlyNonAbstract) const;

    // Class derivedClassID is baseClassID or one of its descendants. IDs outside the bit matrix
    // (negative, or not below the class count it was built with) answer false.
    bool IsDerivedFrom(int derivedClassID, int baseClassID) const
    {
        const unsigned n = m_MatrixSize;
        if (static_cast<unsigned>(derivedClassID) >= n || static_cast<unsigned>(baseClassID) >= n)
            return false;
        const unsigned bit = static_cast<unsigned>(baseClassID) + static_cast<unsigned>(derivedClassID) * n;
        return (m_DerivedBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    bool ClassExists(int classID) const
    {
        if (static_cast<unsigned>(classID) >= m_MatrixSize)
            return false;
        return (m_ExistsBits[static_cast<unsigned>(classID) >> 5] >> (classID & 31)) & 1u;
    }

private:
    struct Maps;
    static constexpr int kDirectLookupLimit = 4096;
    const ClassInfo* GetClassInfoOutsideTable(int classID) const;
    // Sets class i's exists bit and its row of the matrix from its base chain (i below the matrix
    // size, with a record).
    void SetClassBits(unsigned i);
    // Takes a class registered after some stage has run through the stages that have run.
    void CatchUpLateClass(int classID, const ClassCallbacks& callbacks);

    Maps* m_Maps;
    dynamic_array<ClassCallbacks>* m_Callbacks;   // created on first RegisterClass
    dynamic_array<uint32_t> m_DerivedBits;        // N x N bits: bit (base + derived * N)
    dynamic_array<uint32_t> m_ExistsBits;         // N bits
    dynamic_array<const ClassInfo*> m_InfoByID;   // records of IDs 0 ... kDirectLookupLimit - 1 (null: none)
    int m_ClassCount;                             // N
    unsigned m_MatrixSize;                        // the N the bit sets were built with
    // How far the stages have come, reset with the callback table: the bit sets are built, and
    // the entries below these indices have had their init (post-init) callbacks called (SIZE_MAX
    // once the stage is over, so that every later entry is behind it).
    bool m_ClassesSetUp;
    size_t m_InitializedBelow;
    size_t m_PostInitializedBelow;
};

namespace ClassRegistryDetail
{
    extern constinit ClassRegistry* g_Instance;
    ClassRegistry& CreateInstance();
}

// The engine's registry, built on first use. It lives until the process ends.
inline ClassRegistry& GetClassRegistry()
{
    ClassRegistry* instance = ClassRegistryDetail::g_Instance;
    return __builtin_expect(instance != nullptr, 1) ? *instance : ClassRegistryDetail::CreateInstance();
}

// Start-up registration (called by RegisterAllClasses and the per-class routines).
void RegisterClass(int classID, ClassCallback* registerClass, ClassCallback* initialize,
                   ClassCallback* postInitialize, ClassCallback* cleanup);
void RegisterMaximumClassID();
void CallInitializeClassCallbacks();
void CallPostInitializeClassCallbacks();
// Runs the cleanup callbacks, frees the callback table and deletes the instance-ID map.
void CleanupAllClasses();

// Class ID of a class name, or -1.
int StringToClassID(const char* name);
int StringToClassIDString(const std::string& name);
// Name of a class ID; an ID that is not registered gives one static empty string.
const std::string& ClassIDToString(int classID);
