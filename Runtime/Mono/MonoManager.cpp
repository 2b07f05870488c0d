/*
 * Loads the managed script assemblies named in a list and builds the tables that tie engine class
 * IDs to managed classes and their vtables. AfterLoad decides which assemblies to request and
 * hands that choice to ReloadAssembly, which detaches old managed objects, clears cached records,
 * opens the images, rebuilds the tables and finally runs the managed start-up methods. The order
 * matters: the tables are looked up in the loaded images, and the start-up step needs both. Image
 * slots share their index with the assembly names, and slot 0 must load or the tables stay empty.
 * The free functions at the end reach the same images through one global pointer to the most
 * recently constructed manager.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>

namespace
{
const char kEngineNamespace[] = "MirelEngine";
const char kManagedFolder[] = "Managed";

// Both MonoManager constructors overwrite this, so the newest manager is the current one. The
// destructor resets it only when it still points at the manager being destroyed.
MonoManager* g_MonoManager = nullptr;
// Points at the first element of the current manager's vtable list; null while it is empty.
MonoVTable* const* g_ClassIDToVTable = nullptr;

// Log mode of the "Loading script assembly ... failed!" entry: an error shown with its object.
const int kLogModeAssemblyLoadError = 0x44;

// With the working folder "/opt/game", "Managed/A.dll" becomes "/opt/game/Managed/A.dll", while
// "/tmp/A.dll" comes back unchanged. The result is not checked for existence.
std::string MakeAbsolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return GetProcessWorkingFolder() + "/" + path;
}

// The error_code overload turns a failed lookup into false, where the other overload would throw.
bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The engine's class registry as the class tables read it.
class RegistryEngineClasses : public ScriptingEngineClasses
{
public:
    void GetAllClassIDs(std::vector<int>& classIDs) const override
    {
        dynamic_array<int> all(kMemDynamicArray);
        GetClassRegistry().FindAllDerivedClasses(ClassID(Object), all, false);
        classIDs.assign(all.begin(), all.end());
    }
    // An empty registry name becomes null, which RebuildClassIDToScriptingClass takes as "no name"
    // and skips the managed lookup for that step.
    const char* ClassIDToString(int classID) const override
    {
        const std::string& name = GetClassRegistry().ClassIDToString(classID);
        return name.empty() ? nullptr : name.c_str();
    }
    int GetSuperClassID(int classID) const override { return GetClassRegistry().GetSuperClassID(classID); }
};

// False when the path is not a regular file (missing, a folder) or cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes)
{
    // Clearing first means a missing file leaves the buffer empty. An empty file succeeds with no
    // bytes, so callers must check for that themselves, and a read error can leave the part read
    // so far.
    bytes.clear();
    if (!IsRegularFile(path))
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it has to be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// The assembly name of a script assembly file name ("MirelEngine.dll" -> "MirelEngine").
std::string AssemblyNameOfFile(const std::string& fileName)
{
    // "Managed/Game.Core.dll" has its last slash at 7, which leaves "Game.Core.dll". The last dot
    // is then at 9, so just the final extension goes and "Game.Core" remains.
    const size_t slash = fileName.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot at position 0 is kept, so ".dll" stays ".dll" instead of becoming an empty name.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}
}

// ---------------------------------------------------------------------------------------------
// ScriptingManager

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* typeProvider)
    : GlobalGameManager(label, mode)
    , m_EngineClasses(nullptr)
    , m_MethodFactory(new ScriptingMethodFactory_Mono())
    , m_TypeRegistry(new ScriptingTypeRegistry(typeProvider))
    , m_MethodRegistry(new ScriptingMethodRegistry(m_MethodFactory.get(), m_TypeRegistry.get()))
{
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

ScriptingManager::~ScriptingManager()
{
    // Records first: the registry releases them through the factory.
    m_MethodRegistry.reset();
    // Goes after the method registry, which was constructed with a raw pointer to this one.
    m_TypeRegistry.reset();
}

// Stores a reference resolved by instance ID, not ownership of the script. Entries whose script
// has gone are dropped later, by the two Find functions below.
void ScriptingManager::AddScript(MonoScript* script)
{
    if (script != nullptr)
        m_Scripts.insert(PPtr<MonoScript>(script));
}

namespace
{
// The script of a reference: in memory, else loaded; null when it is gone or not a script.
MonoScript* ResolveScript(const PPtr<MonoScript>& reference)
{
    return dynamic_cast<MonoScript*>(InstanceIDToObject(reference.GetInstanceID()));
}
}

// Linear search that also prunes: references that no longer resolve are erased on the way, so
// m_Scripts can change during a lookup. The walk stops at the first match and leaves later dead
// entries in place. Resolving a reference may load the script.
MonoScript* ScriptingManager::FindScriptForClass(MonoClass* klass)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        MonoScript* script = ResolveScript(*it);
        if (script == nullptr)
        {
            // erase returns the following element, so the loop continues without the increment at
            // its end.
            it = m_Scripts.erase(it);
            continue;
        }
        if (script->GetClass() == klass)
            return script;
        ++it;
    }
    return nullptr;
}

// Walks and prunes like FindScriptForClass. If several scripts share the class name, the one that
// comes first in the container's order wins.
MonoScript* ScriptingManager::FindScriptByClassName(const char* className)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        MonoScript* script = ResolveScript(*it);
        if (script == nullptr)
        {
            it = m_Scripts.erase(it);
            continue;
        }
        if (script->GetScriptClassName() == className)
            return script;
        ++it;
    }
    return nullptr;
}

// Null means either an ID outside the table or an ID for which no managed class was found; callers
// cannot tell the two apart.
MonoClass* ScriptingManager::GetCommonClassByIndex(int classID) const
{
    if (classID < 0 || classID >= static_cast<int>(m_ClassIDToScriptingClass.size()))
        return nullptr;
    return m_ClassIDToScriptingClass[classID];
}

// Gives -1 for a managed class that is not the direct counterpart of an engine class, even if
// engine classes further down were mapped to it or it derives from a mapped one.
int ScriptingManager::ClassIDOfScriptingClass(MonoClass* klass) const
{
    // Binary search, valid because the rebuild sorts the pairs by class pointer. lower_bound
    // yields the first entry not below the key, which may be a different class or the end, hence
    // the check that follows.
    auto it = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                               [](const std::pair<MonoClass*, int>& entry, MonoClass* key) { return entry.first < key; });
    if (it == m_ScriptingClassToClassID.end() || it->first != klass)
        return -1;
    return it->second;
}

// Builds two tables with different rules. The forward one, ID to class, falls back to the nearest
// engine ancestor that has a managed class; the reverse one records exact name matches only. The
// assembly images must be loaded before this runs.
void ScriptingManager::RebuildClassIDToScriptingClass()
{
    m_ClassIDToScriptingClass.clear();
    m_ScriptingClassToClassID.clear();
    static const RegistryEngineClasses s_Registry;
    const ScriptingEngineClasses& engineClasses = m_EngineClasses != nullptr ? *m_EngineClasses : s_Registry;

    std::vector<int> classIDs;
    engineClasses.GetAllClassIDs(classIDs);
    // Starting at -1 gives a table of size 0 when there are no class IDs.
    int largest = -1;
    for (int classID : classIDs)
        largest = std::max(largest, classID);
    // The table is indexed directly by ID: with IDs 0, 1 and 4 it gets five slots, and slots 2 and
    // 3 stay null.
    m_ClassIDToScriptingClass.assign(largest + 1, nullptr);

    MonoClass* engineObject = GetEngineObjectClass();
    for (int classID : classIDs)
    {
        // A negative ID has no slot in the table.
        if (classID < 0)
            continue;
        // Walk up the engine hierarchy until a managed class of the same name derives from
        // MirelEngine.Object. Bounded by the number of classes, so a broken registry cannot loop.
        int current = classID;
        for (size_t step = 0; step <= classIDs.size(); ++step)
        {
            const char* name = engineClasses.ClassIDToString(current);
            MonoClass* klass = name != nullptr ? FindEngineClassByName(name) : nullptr;
            // The base class counts as a subclass of itself here, so MirelEngine.Object is
            // accepted too. The last argument, 0, leaves interfaces out of the test. Without an
            // engine Object class nothing qualifies and every slot stays null.
            if (klass != nullptr && engineObject != nullptr && mono_class_is_subclass_of(klass, engineObject, 0))
            {
                m_ClassIDToScriptingClass[classID] = klass;
                // Suppose ID 5 has no managed class but its parent 4 does. Slot 5 then holds the
                // class of 4, while the reverse table gets only the pair for 4, so looking that
                // class up yields 4 and not 5.
                if (current == classID)
                    m_ScriptingClassToClassID.emplace_back(klass, classID);
                break;
            }
            // ID 0 ends the climb; its superclass is not asked for.
            if (current == 0)
                break;
            current = engineClasses.GetSuperClassID(current);
        }
    }
    // Pairs compare by class pointer first, the order that the search in ClassIDOfScriptingClass
    // depends on.
    std::sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end());
}

// ---------------------------------------------------------------------------------------------
// MonoManager

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode, this)
{
    g_MonoManager = this;
    InvalidateScriptingWrapperLayout();
    SetGameManager(kMonoManagerSlot, this);
}

MonoManager::MonoManager(const std::vector<std::string>& assemblyNames)
    : ScriptingManager(kMemScriptManager, kCreateObjectDefault, this)
    , m_AssemblyNames(assemblyNames)
{
    // Not in the manager table: its maker owns it, and the engine's teardown deletes the
    // managers of the table.
    g_MonoManager = this;
    InvalidateScriptingWrapperLayout();
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    // The base class data goes first, then the fields in this order.
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    // The assembly names are plain strings and hold no object references, so a transfer that only
    // remaps references skips them.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    // The result code is dropped on this path, so a failed load shows up in the log alone.
    AfterLoad();
}

MonoClass* MonoManager::FindClassInAnyLoadedImage(const char* nameSpace, const char* name)
{
    return FindClassInAnyImage(nameSpace, name);
}

MonoManager::~MonoManager()
{
    if (g_MonoManager == this)
    {
        // Done only for the current manager: if a newer one has already taken over, its globals
        // must survive the destruction of this one.
        g_MonoManager = nullptr;
        InvalidateScriptingWrapperLayout();
        // The pointer leads into this manager's vtable vector and would dangle once that is
        // destroyed.
        g_ClassIDToVTable = nullptr;
        SetLogPreprocessCallback(nullptr);
    }
    // Records of the old assemblies go before the manager's class tables.
    GetScriptingMethodRegistry().Clear();
    GetScriptingTypeRegistry().Clear();
    ClearScriptFieldPlans();
}

// Picks the assemblies to request. Index 0 is requested even if its file is missing, so its
// absence is reported as a failure; index 1 is left out; later ones are requested only if their
// file exists, so a missing one passes without an error. With four names and only the file of
// index 2 on disk, the mask is {true, false, true, false}.
int MonoManager::AfterLoad()
{
    AssemblyMask assemblies(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i == 0)
            assemblies[i] = true;
        else if (i == 1)
            assemblies[i] = false;
        else
            assemblies[i] = IsRegularFile(MakeAbsolute(GetAssemblyPath(static_cast<int>(i))));
    }
    return ReloadAssembly(assemblies);
}

// Teardown comes first, then loading, then the rebuild. One failed assembly does not stop the
// others: the result is kReloadAssemblyFailed, yet the tables are built. Only a missing image in
// slot 0 ends the reload early.
int MonoManager::ReloadAssembly(const AssemblyMask& assemblies)
{
    LogPrintf("Begin MonoManager ReloadAssembly\n");
    // No loading thread may touch managed objects while the tables are rebuilt.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    StopPreloadManager();
    const auto start = std::chrono::steady_clock::now();

    CallLogReloadHook();

    // A non-empty image list means an earlier load took place. The error is logged and the reload
    // carries on.
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Has to precede the clearing of the method registry below, because running coroutines still
    // hold its records.
    ReleaseScriptInstances();

    // Managed objects of the old assemblies must not stay bound to engine objects.
    dynamic_array<Object*> objects(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(Object), &objects, false);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetScriptObject(nullptr);

    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    GetScriptingMethodRegistry().Clear();
    GetScriptingTypeRegistry().Clear();
    ClearScriptFieldPlans();
    // Installed before LoadAssemblies, so the settings are in place when the first script assembly
    // is opened.
    InstallScriptingSecuritySettings();

    LoadAssemblies(assemblies);

    bool failed = false;
    for (size_t i = 0; i < assemblies.size() && i < m_AssemblyNames.size(); ++i)
    {
        // Only requested assemblies count as failures; those left out of the mask have a null
        // image by design.
        if (!assemblies[i] || GetAssemblyImage(static_cast<int>(i)) != nullptr)
            continue;
        const std::string message = "Loading script assembly \"" + GetAssemblyPath(static_cast<int>(i)) + "\" failed!";
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeAssemblyLoadError, GetInstanceID(), 0);
        failed = true;
    }

    mono_gc_collect(mono_gc_max_generation());

    // Without the first assembly there are no engine classes to map. The slots are nulled, not
    // removed, so images that did load are no longer reachable through this manager, and the
    // start-up methods are skipped.
    if (m_ScriptImages.empty() || m_ScriptImages[0] == nullptr)
    {
        std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
        ClearTables();
        return kReloadAssemblyEngineMissing;
    }

    // Must come after loading, since it looks classes up by name in the images, and before the
    // hook, which runs managed code.
    RebuildClassIDToScriptingClass();
    AfterReloadHook();
    if (Object::FindAllDerivedObjects(ClassID(MonoBehaviour), nullptr, false) != 0)
        AssertString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID(MonoScript), nullptr, false) != 0)
        AssertString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LogPrintf("- Completed reload, in %6.3f seconds\n", static_cast<float>(seconds));
    return failed ? kReloadAssemblyFailed : kReloadAssemblySuccess;
}

void MonoManager::ReleaseScriptInstances()
{
    dynamic_array<Object*> behaviours(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours, false);
    for (Object* object : behaviours)
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object))
        {
            // Coroutines hold method records of the registry, which the reload releases.
            behaviour->StopAllCoroutines();
            behaviour->ReleaseMonoInstance();
        }
}

// Keeps m_ScriptImages aligned with m_AssemblyNames: a skipped or failed assembly has a null slot.
// On a first load the list can be shorter than the names: the mask {true, false, true, false}
// gives three slots, and GetAssemblyImage answers null for index 3 through its range check.
void MonoManager::LoadAssemblies(const AssemblyMask& assemblies)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const bool requested = i < assemblies.size() && assemblies[i];
        if (!requested)
        {
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        // Cleared up front, so every failure path below leaves null instead of an image from an
        // earlier load.
        m_ScriptImages[i] = nullptr;

        const std::string relativePath = GetAssemblyPath(static_cast<int>(i));
        const std::string absolutePath = MakeAbsolute(relativePath);
        std::vector<char> bytes;
        if (!ReadWholeFile(absolutePath, bytes))
        {
            LogPrintf("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }

        MonoImageOpenStatus status = MONO_IMAGE_OK;
        // The runtime copies the bytes (need_copy), so the buffer may go away afterwards.
        MonoImage* image = bytes.empty() ? nullptr
            : mono_image_open_from_data_with_name(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, &status, 0, absolutePath.c_str());
        // An empty file arrives here with a null image and an untouched OK status, so both
        // conditions are tested.
        if (image == nullptr || status != MONO_IMAGE_OK)
        {
            LogPrintf("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }
        // An assembly that needs an earlier one of the list that is not loaded (the game's
        // scripts without the engine module) stays unloaded: loading it would end the process.
        std::vector<std::string> unavailable;
        // Only entries before this one are checked, so an assembly must be listed after the ones
        // it depends on. An unrequested entry counts as unavailable too, which means anything that
        // references index 1 is refused after AfterLoad's choice.
        for (size_t j = 0; j < i; ++j)
            if (GetAssemblyImage(static_cast<int>(j)) == nullptr)
                unavailable.push_back(AssemblyNameOfFile(m_AssemblyNames[j]));
        const std::string missing = MonoRuntimeAdapter::FindUnavailableReference(image, unavailable);
        if (!missing.empty())
        {
            ErrorString(relativePath + " is not loaded: it references the assembly " + missing + ", which is not loaded");
            LogPrintf("Failed loading assembly '%s'\n", relativePath.c_str());
            // No assembly was created from this image, so it is released here.
            mono_image_close(image);
            continue;
        }
        LogPrintf("Loading %s into Mirel Child Domain\n", absolutePath.c_str());
        // The final 0 asks for a normal load whose code can run, not a reflection-only one.
        MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
        if (assembly == nullptr)
        {
            LogPrintf("Failed loading assembly '%s'\n", relativePath.c_str());
            mono_image_close(image);
            continue;
        }
        // Takes the image from the assembly, since the runtime may answer with an assembly it had
        // already loaded, whose image is not the one opened above.
        m_ScriptImages[i] = mono_assembly_get_image(assembly);
    }
}

void MonoManager::ClearTables()
{
    m_ClassIDToScriptingClass.clear();
    m_ScriptingClassToClassID.clear();
    m_ClassIDToVTable.clear();
    // Reset together with the vector it points into, so GetClassIDToVTableList reports null for an
    // empty table.
    g_ClassIDToVTable = nullptr;
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

// Extends the base rebuild with a vtable list that has the same indices as the class table, so an
// ID that inherited its ancestor's class also gets that ancestor's vtable.
void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    m_ClassIDToVTable.assign(m_ClassIDToScriptingClass.size(), nullptr);
    MonoDomain* domain = mono_domain_get();
    for (size_t i = 0; i < m_ClassIDToScriptingClass.size(); ++i)
        if (m_ClassIDToScriptingClass[i] != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(domain, m_ClassIDToScriptingClass[i]);
    // Set again after each rebuild because assign may move the storage. The empty case is
    // explicit, as data() of an empty vector need not be null.
    g_ClassIDToVTable = m_ClassIDToVTable.empty() ? nullptr : m_ClassIDToVTable.data();
}

// Runs the managed start-up code, so the images and class tables must be ready. An exception from
// either method is logged and does not fail the reload. The start-up hook may be absent without a
// message, unlike SetProjectFolder.
void MonoManager::AfterReloadHook()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses, *this);
    InvalidateScriptingWrapperLayout();

    // The engine module's start-up hook: routes the class library's console into the log.
    MonoImage* engine = GetEngineImage();
    MonoClass* hookClass = engine != nullptr ? mono_class_from_name(engine, "MirelEngine", "ModuleStartupHook") : nullptr;
    if (MonoMethod* startupHook = hookClass != nullptr ? mono_class_get_method_from_name(hookClass, "Init", 0) : nullptr)
    {
        // Given this out parameter, the runtime hands a managed exception back here instead of
        // treating it as unhandled.
        MonoObject* exception = nullptr;
        mono_runtime_invoke(startupHook, nullptr, nullptr, &exception);
        if (exception != nullptr)
            LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
    }

    MonoMethod* setProjectFolder = GetEngineMethod("StackTraceUtility", "SetProjectFolder");
    // GetEngineMethod has already logged the missing method.
    if (setProjectFolder == nullptr)
        return;
    std::string folder = GetProcessWorkingFolder();
    // "/opt/game" becomes "/opt/game/", while an empty folder stays empty and does not turn into
    // the root "/".
    if (!folder.empty())
        folder += "/";
    // The runtime takes one pointer per argument; for a reference type such as a string, that is
    // the object itself.
    void* arguments[] = {ScriptingStringNew(folder.c_str())};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
}

// The path is relative to the working folder, for example "Managed/MirelEngine.dll". An index out
// of range gives an empty string.
std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_AssemblyNames.size()))
        return std::string();
    return std::string(kManagedFolder) + "/" + m_AssemblyNames[index];
}

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ScriptImages.size()))
        return nullptr;
    return m_ScriptImages[index];
}

// The core library is searched first, then the script images in list order, so an earlier one
// hides a class of the same namespace and name in a later one.
MonoClass* MonoManager::FindClassInAnyImage(const char* nameSpace, const char* name) const
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

// Accepts two kinds of name. An exact entry of the list, extension included, uses that slot, and
// if the slot is null there is no second attempt. Other names are parsed as assembly names and
// matched against what the runtime has already loaded; nothing is loaded on demand.
MonoClass* MonoManager::FindClassInAssembly(const char* assemblyName, const char* nameSpace, const char* name) const
{
    MonoImage* image = nullptr;
    auto it = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), assemblyName);
    if (it != m_AssemblyNames.end())
    {
        image = GetAssemblyImage(static_cast<int>(it - m_AssemblyNames.begin()));
    }
    else
    {
        MonoAssemblyName* fullName = mono_assembly_name_new(assemblyName);
        if (fullName != nullptr)
        {
            MonoAssembly* assembly = mono_assembly_loaded(fullName);
            if (assembly != nullptr)
                image = mono_assembly_get_image(assembly);
            mono_assembly_name_free(fullName);
        }
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

// Null for an ID outside the table and for one without a managed class, as in
// GetCommonClassByIndex.
MonoVTable* MonoManager::GetClassVTable(int classID) const
{
    if (classID < 0 || classID >= static_cast<int>(m_ClassIDToVTable.size()))
        return nullptr;
    return m_ClassIDToVTable[classID];
}

// Searches the engine image and engine namespace only. It gives null until that image is loaded,
// which is why a rebuild before loading would map nothing.
MonoClass* MonoManager::FindEngineClassByName(const char* name)
{
    MonoImage* engine = GetEngineImage();
    return engine != nullptr ? mono_class_from_name(engine, kEngineNamespace, name) : nullptr;
}

MonoClass* MonoManager::GetEngineObjectClass()
{
    return FindEngineClassByName("Object");
}

// ---------------------------------------------------------------------------------------------
// Lookups through the current manager

MonoManager* GetMonoManagerPtr()
{
    return g_MonoManager;
}

MonoManager& GetMonoManager()
{
    // Dereferences without a check, so a manager must exist. Code that may run before or after its
    // lifetime should use GetMonoManagerPtr.
    return *g_MonoManager;
}

ScriptingManager& GetScriptingManager()
{
    return *g_MonoManager;
}

// The list carries no length, so the caller must keep its index in range. Fetch it again after a
// reload, since the old pointer may no longer be valid.
MonoVTable* const* GetClassIDToVTableList()
{
    return g_ClassIDToVTable;
}

// The optional flag only silences the error; a missing class gives null either way, as does a
// missing manager or engine image.
MonoClass* GetEngineClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engine = manager != nullptr ? manager->GetEngineImage() : nullptr;
    MonoClass* klass = engine != nullptr ? mono_class_from_name(engine, kEngineNamespace, name) : nullptr;
    if (klass == nullptr && !optional)
    {
        const std::string message = std::string("Mono Class ") + name + " couldn't be found! This might lead to random crashes later on!";
        ErrorString(message);
    }
    return klass;
}

namespace
{
MonoMethod* FindMethodInNamespace(const char* nameSpace, const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoClass* klass = manager->FindClassInAnyImage(nameSpace, className);
    // A parameter count of -1 matches any signature, so with overloads the caller cannot choose
    // which one it gets.
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}
}

// Logs every miss, whether the manager, the class or the method is absent. FindEngineMethod is the
// silent counterpart for methods that may not exist.
MonoMethod* GetEngineMethod(const char* className, const char* methodName)
{
    MonoMethod* method = FindMethodInNamespace(kEngineNamespace, className, methodName);
    if (method == nullptr)
    {
        const std::string message = std::string("Mono Class ") + className + " and method " + methodName +
                                    " couldn't be found! This might lead to random crashes later on!";
        ErrorString(message);
    }
    return method;
}

MonoMethod* FindEngineMethod(const char* className, const char* methodName)
{
    static const char* const kNamespaces[] = {"MirelEngine", "MirelEditor", "MirelEditorInternal"};
    for (const char* nameSpace : kNamespaces)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* klass = manager != nullptr ? manager->FindClassInAnyImage(nameSpace, className) : nullptr;
        // The first namespace that has the class decides. If MirelEngine has it without the
        // method, the result is null even when a class of that name in MirelEditor has the method.
        if (klass != nullptr)
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}
