#include "Runtime/BaseClasses/Registration/RegisterAllClasses.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "External/quelvar/Library/GrabPasses.h"
#include "Runtime/Camera/RenderLoops/GrabPasses.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstddef>

using Mirel::Material;

namespace
{
    // One class of the table. The MIREL_ROW_ macros fill it by position, so a field that is added
    // or moved here needs the same change in each of them.
    struct EngineClassRow
    {
        int classID;
        const char* name;
        // -1 marks a class without a base; another value must be the ID of a listed row, which
        // RowsAreValid checks.
        int baseClassID;
        bool isAbstract;
        int callbacks;
        bool built;
        // The class's own static RegisterClass for a built row, otherwise an instance of
        // RegisterPendingClass or RegisterPlaceholderClass made for this ID.
        ClassCallback* registerClass;
        // A built class's own callbacks (null where it has none); unused for pending rows.
        ClassCallback* initialize;
        ClassCallback* postInitialize;
        ClassCallback* cleanup;
        // Which of them the class defines, as bits of EngineClassCallbacks (the addresses are
        // not constants in every build, the bits are).
        int definedCallbacks;
        // The initialisation and post-initialisation of a class whose code is not built yet
        // (pending rows only).
        ClassCallback* pendingInitialize;
        ClassCallback* pendingPostInitialize;
    };

    // A built class with callbacks defines them as static members of these names.
    template<class T>
    constexpr int DefinedCallbacksOf()
    {
        // Each requires expression asks at compile time whether the call is valid, so a missing
        // callback leaves its bit clear instead of breaking the build. A class with
        // InitializeClass and CleanupClass but no PostInitializeClass gives kClassInit |
        // kClassCleanup. Name lookup also finds an accessible static member inherited from a base,
        // so that counts as well.
        int bits = kClassNoCallbacks;
        if constexpr (requires { T::InitializeClass(); })
            bits |= kClassInit;
        if constexpr (requires { T::PostInitializeClass(); })
            bits |= kClassPostInit;
        if constexpr (requires { T::CleanupClass(); })
            bits |= kClassCleanup;
        return bits;
    }
    // Uses the same test as DefinedCallbacksOf, so the address is non-null exactly when the
    // matching bit is set. The untaken if constexpr branch is discarded, which is why naming the
    // member compiles for a class without it.
    template<class T>
    constexpr ClassCallback* InitializeCallbackOf()
    {
        if constexpr (requires { T::InitializeClass(); })
            return &T::InitializeClass;
        else
            return nullptr;
    }
    template<class T>
    constexpr ClassCallback* PostInitializeCallbackOf()
    {
        if constexpr (requires { T::PostInitializeClass(); })
            return &T::PostInitializeClass;
        else
            return nullptr;
    }
    template<class T>
    constexpr ClassCallback* CleanupCallbackOf()
    {
        if constexpr (requires { T::CleanupClass(); })
            return &T::CleanupClass;
        else
            return nullptr;
    }

    // Declared ahead of the table because its rows store the addresses of these two, while their
    // bodies need the finished table through FindRow.
    template<int kClassIDValue>
    void RegisterPendingClass();
    template<int kClassIDValue>
    void RegisterPlaceholderClass();

    // Placeholder for the cleanup callback of a class whose code is not built yet.
    void PendingClassCallback() {}

    // The field renames of classes whose code is not built yet, entered by their initialisation
    // as the classes' own code will enter them. The GUI skin is a script class of the engine
    // module: the script component's initialisation enters its rename.
    struct PendingFieldRename
    {
        // The class whose initialisation enters the rename; it need not be the class named in
        // className, as the GUISkin entry shows.
        int classID;
        const char* className;
        const char* oldName;
        const char* newName;
    };
    // An entry takes effect only through PendingClassInitialize. RegisterRow passes that on only
    // for an unbuilt row that lists kClassInit and has no installed registration, so a class that
    // gets its own code must enter its renames itself.
    constexpr PendingFieldRename kPendingFieldRenames[] = {
        {ClassID(MonoBehaviour), "GUISkin", "customStyles", "m_CustomStyles"},
    };

    // The post-initialisation of a class whose code is not built yet: none needs one now.
    template<int kClassIDValue>
    void PendingClassPostInitialize()
    {
    }

    // A ClassCallback takes no arguments, so the class ID is a template parameter and every class
    // gets its own function. For a class without an entry in kPendingFieldRenames the loop does
    // nothing.
    template<int kClassIDValue>
    void PendingClassInitialize()
    {
        for (const PendingFieldRename& rename : kPendingFieldRenames)
            if (rename.classID == kClassIDValue)
                RegisterFieldRename(rename.className, rename.oldName, rename.newName);
    }

    // Factory of a concrete class whose code is not built yet.
    Object* ProduceNotYetBuilt(MemLabelId, ObjectCreationMode) { return nullptr; }

    // Each row's base and whether its code is built, for finding a placeholder's built base.
    struct ClassLineage
    {
        int classID;
        int baseClassID;
        bool built;
    };
#define MIREL_LINEAGE_Built true
// A class without a callback-table entry still has its code, so it can serve as the built base of
// a placeholder.
#define MIREL_LINEAGE_BuiltNoEntry true
#define MIREL_LINEAGE_Pending false
#define MIREL_LINEAGE_Placeholder false
#define MIREL_LINEAGE(Name, Base, Abstract, Callbacks, State) { ClassID(Name), Base, MIREL_LINEAGE_##State },
    // Kept apart from kEngineClasses because the placeholder types are worked out from it, and the
    // placeholder rows of that later table name functions that depend on those types.
    constexpr ClassLineage kLineage[] = { MIREL_ENGINE_CLASSES(MIREL_LINEAGE) };
#undef MIREL_LINEAGE
#undef MIREL_LINEAGE_Placeholder
#undef MIREL_LINEAGE_Pending
#undef MIREL_LINEAGE_BuiltNoEntry
#undef MIREL_LINEAGE_Built

    // Climbs one base per round and never returns the class itself. If A is unbuilt with base B, B
    // is unbuilt with base C, and C is built, the first round finds B and moves up to it, and the
    // second returns C. The result is -1 when the class is not listed or the chain ends without a
    // built base.
    constexpr int NearestBuiltAncestor(int classID)
    {
        for (;;)
        {
            int base = -1;
            for (const ClassLineage& row : kLineage)
                if (row.classID == classID)
                    base = row.baseClassID;
            // Reached for a class without a base as well as for an ID with no row, since both
            // leave base at -1.
            if (base == -1)
                return -1;
            for (const ClassLineage& row : kLineage)
                if (row.classID == base && row.built)
                    return base;
            classID = base;
        }
    }

    // The placeholder type of each built base a placeholder class can have.
    template<int kBuiltBase>
    struct PlaceholderOf;
    // The primary template has no definition, so a placeholder class whose nearest built base has
    // no specialisation here, or that has no built base, fails to compile. Such a class needs a
    // new specialisation with a matching placeholder type.
    template<>
    struct PlaceholderOf<ClassID(GlobalGameManager)> { typedef PlaceholderGlobalGameManager type; };
    template<>
    struct PlaceholderOf<ClassID(LevelGameManager)> { typedef PlaceholderLevelGameManager type; };
    template<>
    struct PlaceholderOf<ClassID(NamedObject)> { typedef PlaceholderNamedObject type; };
    template<>
    struct PlaceholderOf<ClassID(Behaviour)> { typedef PlaceholderBehaviour type; };

    // The placeholder of a class: that of its built base, unless the class's stored form must
    // be kept (script components and script assets).
    template<int kClassIDValue>
    struct PlaceholderFor { typedef typename PlaceholderOf<NearestBuiltAncestor(kClassIDValue)>::type type; };
    template<>
    struct PlaceholderFor<ClassID(MonoBehaviour)> { typedef PlaceholderScriptComponent type; };
    template<>
    struct PlaceholderFor<ClassID(MonoScript)> { typedef PlaceholderScript type; };

    template<int kClassIDValue>
    using PlaceholderType = typename PlaceholderFor<kClassIDValue>::type;

    // Factory of a placeholder class. The ID selects the C++ type and is also handed to the
    // constructor, so many classes can share one type such as PlaceholderNamedObject and still
    // differ in the ID they are built with.
    template<int kClassIDValue>
    Object* ProducePlaceholder(MemLabelId label, ObjectCreationMode mode)
    {
        typedef PlaceholderType<kClassIDValue> T;
        void* memory = MallocAlignedWithLabel(sizeof(T), static_cast<int>(alignof(T)), label, 0, __FILE__, __LINE__);
        // Placement new builds the object in the labelled block; when the allocation gives null,
        // no constructor runs and the caller gets null.
        return memory != nullptr ? new (memory) T(label, mode, kClassIDValue) : nullptr;
    }

// The last two fields stay null because RegisterRow does not read the pending callbacks of a built
// row.
#define MIREL_ROW_Built(Name, Base, Abstract, Callbacks) \
    { ClassID(Name), #Name, Base, Abstract, Callbacks, true, &Name::RegisterClass, \
      InitializeCallbackOf<Name>(), PostInitializeCallbackOf<Name>(), CleanupCallbackOf<Name>(), DefinedCallbacksOf<Name>(), nullptr, nullptr },
// The row is the same as for Built. The state matters only in the registration macros, which
// expand to nothing for it, so the class can be found as a base but gets no RegisterClass_ routine
// of its own.
#define MIREL_ROW_BuiltNoEntry(Name, Base, Abstract, Callbacks) MIREL_ROW_Built(Name, Base, Abstract, Callbacks)
#define MIREL_ROW_Pending(Name, Base, Abstract, Callbacks) \
    { ClassID(Name), #Name, Base, Abstract, Callbacks, false, &RegisterPendingClass<ClassID(Name)>, nullptr, nullptr, nullptr, kClassNoCallbacks, \
      &PendingClassInitialize<ClassID(Name)>, &PendingClassPostInitialize<ClassID(Name)> },
// Differs from a Pending row only in the register function, and through it in the factory: this
// one makes real objects, while that of a concrete pending class returns null.
#define MIREL_ROW_Placeholder(Name, Base, Abstract, Callbacks) \
    { ClassID(Name), #Name, Base, Abstract, Callbacks, false, &RegisterPlaceholderClass<ClassID(Name)>, nullptr, nullptr, nullptr, kClassNoCallbacks, \
      &PendingClassInitialize<ClassID(Name)>, &PendingClassPostInitialize<ClassID(Name)> },
#define MIREL_ROW(Name, Base, Abstract, Callbacks, State) MIREL_ROW_##State(Name, Base, Abstract, Callbacks)
    constexpr EngineClassRow kEngineClasses[] = { MIREL_ENGINE_CLASSES(MIREL_ROW) };
#undef MIREL_ROW
#undef MIREL_ROW_Placeholder
#undef MIREL_ROW_Pending
#undef MIREL_ROW_BuiltNoEntry
#undef MIREL_ROW_Built

    constexpr size_t kEngineClassCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);
    // Counts all rows, including those without a callback-table entry. Adding a class to the list
    // or removing one means changing this number too.
    static_assert(kEngineClassCount == 76, "the player registers 76 classes");

    constexpr bool RowsAreValid()
    {
        for (size_t i = 0; i < kEngineClassCount; ++i)
        {
            const EngineClassRow& row = kEngineClasses[i];
            // Strictly greater is required, so the IDs 1, 2, 2 fail at the third row because 2 >=
            // 2.
            if (i > 0 && kEngineClasses[i - 1].classID >= row.classID)
                return false;   // ascending, unique
            if (row.classID >= kMaximumClassID)
                return false;
            // A built class's row lists exactly the callbacks the class defines.
            if (row.built && row.callbacks != row.definedCallbacks)
                return false;
            // A class without a base passes at once; any other base must turn up somewhere in the
            // table, before or after the row. RegisterBaseOf relies on this when it dereferences
            // the row of a base.
            bool baseFound = row.baseClassID == -1;
            for (size_t j = 0; j < kEngineClassCount; ++j)
                baseFound = baseFound || kEngineClasses[j].classID == row.baseClassID;
            if (!baseFound)
                return false;
        }
        return true;
    }
    static_assert(RowsAreValid(), "class rows must be ascending, below the class count, with listed bases");

    // Linear search by class ID. The callers here dereference the result unchecked, so they must
    // pass the ID of a listed class; the ClassID(Name) values from the list and the bases checked
    // by RowsAreValid meet that.
    const EngineClassRow* FindRow(int classID)
    {
        for (const EngineClassRow& row : kEngineClasses)
            if (row.classID == classID)
                return &row;
        return nullptr;
    }

    // The record of a class that is not built, from its row.
    void RegisterRowClassInfo(int classID, ObjectFactoryFunction* factory, size_t size)
    {
        // Name, base and abstract flag come from the row; only the factory and the size depend on
        // whether the class is pending or a placeholder.
        const EngineClassRow& row = *FindRow(classID);
        Object::RegisterClassInfo(classID, row.baseClassID, row.name, size, factory, row.isAbstract);
    }

    // Registers the chain of bases of a class top-down (when missing); the base's record.
    const ClassInfo* RegisterBaseOf(int classID)
    {
        const EngineClassRow& row = *FindRow(classID);
        // Skips a class without a base, and a base that already has its record, so siblings that
        // share a base do not register it again.
        if (row.baseClassID >= 0 && Object::GetClassInfo(row.baseClassID) == nullptr)
        {
            // Installed callbacks take precedence over the row's function, so an unbuilt base gets
            // the same record whether it is registered for a derived class or for itself. Without
            // an installed register callback the row's function is used, and for an unbuilt row
            // that calls RegisterBaseOf again, which is how the chain fills from the top.
            const ClassCallbacks* installed = FindInstalledClassRegistration(row.baseClassID);
            if (installed != nullptr && installed->registerClass != nullptr)
                installed->registerClass();
            else
                FindRow(row.baseClassID)->registerClass();
        }
        return Object::GetClassInfo(row.baseClassID);
    }

    template<int kClassIDValue>
    void RegisterPendingClass()
    {
        // No C++ type exists to measure, so the class takes the size recorded for its base, or
        // that of Object when there is no base record. Its factory gives null for a concrete
        // class.
        const ClassInfo* base = RegisterBaseOf(kClassIDValue);
        RegisterRowClassInfo(kClassIDValue, FindRow(kClassIDValue)->isAbstract ? &ProduceNothing : &ProduceNotYetBuilt,
                             base != nullptr ? base->size : sizeof(Object));
    }

    template<int kClassIDValue>
    void RegisterPlaceholderClass()
    {
        // Called only for its effect of registering the base first; the size comes from the
        // placeholder type itself, not from the base's record.
        RegisterBaseOf(kClassIDValue);
        RegisterRowClassInfo(kClassIDValue, &ProducePlaceholder<kClassIDValue>, sizeof(PlaceholderType<kClassIDValue>));
    }

    int RegisterRow(int classID)
    {
        const EngineClassRow& row = *FindRow(classID);
        // Installed callbacks are looked up only for unbuilt rows, so installing some for a built
        // class does not replace that class's own here.
        if (const ClassCallbacks* installed = !row.built ? FindInstalledClassRegistration(classID) : nullptr)
        {
            ::RegisterClass(classID, installed->registerClass, installed->initialize, installed->postInitialize, installed->cleanup);
            return classID;
        }
        if (row.built)
        {
            ::RegisterClass(classID, row.registerClass, row.initialize, row.postInitialize, row.cleanup);
            return classID;
        }
        ::RegisterClass(classID, row.registerClass,
                        (row.callbacks & kClassInit) ? row.pendingInitialize : nullptr,
                        (row.callbacks & kClassPostInit) ? row.pendingPostInitialize : nullptr,
                        (row.callbacks & kClassCleanup) ? &PendingClassCallback : nullptr);
        return classID;
    }
}

// These stand outside the unnamed namespace because the header declares them for other code. The
// State column is pasted onto the macro name to choose the expansion.
#define MIREL_DEFINE_REGISTRATION_Built(Name) int RegisterClass_##Name() { return RegisterRow(ClassID(Name)); }
#define MIREL_DEFINE_REGISTRATION_Pending(Name) int RegisterClass_##Name() { return RegisterRow(ClassID(Name)); }
#define MIREL_DEFINE_REGISTRATION_Placeholder(Name) int RegisterClass_##Name() { return RegisterRow(ClassID(Name)); }
#define MIREL_DEFINE_REGISTRATION_BuiltNoEntry(Name)
#define MIREL_DEFINE_REGISTRATION(Name, Base, Abstract, Callbacks, State) MIREL_DEFINE_REGISTRATION_##State(Name)
MIREL_ENGINE_CLASSES(MIREL_DEFINE_REGISTRATION)
#undef MIREL_DEFINE_REGISTRATION

#define MIREL_CALL_REGISTRATION_Built(Name) RegisterClass_##Name();
#define MIREL_CALL_REGISTRATION_Pending(Name) RegisterClass_##Name();
#define MIREL_CALL_REGISTRATION_Placeholder(Name) RegisterClass_##Name();
#define MIREL_CALL_REGISTRATION_BuiltNoEntry(Name)
#define MIREL_CALL_REGISTRATION(Name, Base, Abstract, Callbacks, State) MIREL_CALL_REGISTRATION_##State(Name)

namespace
{
// The screen manager's render window (Runtime/Graphics lies below the render manager).
void SetRenderWindowToScreen(int width, int height)
{
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}
}

void RegisterAllClasses()
{
    ScreenManager::SetRenderWindowHandler(&SetRenderWindowToScreen);
    // Grab passes copy the screen through the current camera (the shader runtime lies below it).
    Quelvar::SetGrabPassHandler(&GetCameraGrabPassHandler());
    // Comes before the registration calls, so the class count is set when the first class is
    // entered.
    RegisterMaximumClassID();
    // Expands to one call per class with an entry, in list order, which RowsAreValid keeps
    // ascending. A base need not come before its derived classes for the unbuilt rows, because
    // their register functions fetch a missing base themselves.
    MIREL_ENGINE_CLASSES(MIREL_CALL_REGISTRATION)
}
