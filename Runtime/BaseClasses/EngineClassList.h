#pragma once
// The one list of every engine class of this player, in ascending class ID:
//   X(Name, base class ID, abstract, callbacks besides register, state)
// callbacks: bits of EngineClassCallbacks. state:
//   Built         the class exists in code; its entry's register callback is Name::RegisterClass
//                 and its callbacks are the class's static InitializeClass, PostInitializeClass
//                 and CleanupClass (the row's bits must name exactly those it defines)
//   BuiltNoEntry  the same, but the class has no callback-table entry of its own: its record is
//                 made when a derived class registers its base chain (Object, GlobalGameManager)
//   Pending       the class's own code comes with its subsystem. Until then it is registered
//                 from this row alone: its record has the row's base, name and abstract flag,
//                 the instance size of its nearest built ancestor and a factory that makes
//                 nothing, and its init, post-init and cleanup callbacks do nothing. The
//                 subsystem that builds the class turns its row into Built.
//   Placeholder   like Pending, but the engine already has to create, store and read objects of
//                 the class (the managers of the manager table, the assets of the built-in
//                 resources): its factory makes a placeholder (PlaceholderObject.h), an object of
//                 its nearest built base class that answers the row's class ID and transfers
//                 what that base transfers.
#include "Runtime/BaseClasses/ClassIDs.h"

enum EngineClassCallbacks
{
    kClassNoCallbacks = 0,
    kClassInit = 1 << 0,
    kClassPostInit = 1 << 1,
    kClassCleanup = 1 << 2,
};

#define MIREL_ENGINE_CLASSES(X) \
    X(Object,                -1,                           true,  kClassNoCallbacks, BuiltNoEntry) \
    X(GameObject,            ClassID(EditorExtension),     false, kClassNoCallbacks, Built) \
    X(Component,             ClassID(EditorExtension),     false, kClassNoCallbacks, Built) \
    X(LevelGameManager,      ClassID(GameManager),         true,  kClassNoCallbacks, Built) \
    X(Transform,             ClassID(Component),           false, kClassNoCallbacks, Built) \
    X(TimeManager,           ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(GlobalGameManager,     ClassID(GameManager),         true,  kClassNoCallbacks, BuiltNoEntry) \
    X(Behaviour,             ClassID(Component),           true,  kClassInit | kClassCleanup, Built) \
    X(GameManager,           ClassID(Object),              true,  kClassNoCallbacks, Built) \
    X(AudioManager,          ClassID(GlobalGameManager),   false, kClassInit | kClassCleanup, Built) \
    X(ParticleAnimator,      ClassID(Component),           false, kClassNoCallbacks, Built) \
    X(InputManager,          ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(EditorExtension,       ClassID(Object),              false, kClassNoCallbacks, Built) \
    X(Camera,                ClassID(Behaviour),           false, kClassInit | kClassCleanup, Built) \
    X(Material,              ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(MeshRenderer,          ClassID(Renderer),            false, kClassInit | kClassCleanup, Built) \
    X(Renderer,              ClassID(Component),           true,  kClassInit | kClassCleanup, Built) \
    X(Texture,               ClassID(NamedObject),         true,  kClassNoCallbacks, Built) \
    X(Texture2D,             ClassID(Texture),             false, kClassNoCallbacks, Built) \
    X(SceneSettings,         ClassID(LevelGameManager),    false, kClassInit | kClassCleanup, Built) \
    X(RenderManager,         ClassID(GlobalGameManager),   false, kClassNoCallbacks, Placeholder) \
    X(MeshFilter,            ClassID(Component),           false, kClassNoCallbacks, Built) \
    X(Mesh,                  ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(Skybox,                ClassID(Behaviour),           false, kClassNoCallbacks, Built) \
    X(QualitySettings,       ClassID(GlobalGameManager),   false, kClassInit | kClassCleanup, Built) \
    X(Shader,                ClassID(TextAsset),           false, kClassCleanup, Built) \
    X(TextAsset,             ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(NotificationManager,   ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(Rigidbody,             ClassID(Component),           false, kClassInit | kClassCleanup, Built) \
    X(PhysicsManager,        ClassID(GlobalGameManager),   false, kClassInit | kClassCleanup, Built) \
    X(Collider,              ClassID(Component),           true,  kClassInit | kClassCleanup, Built) \
    X(AnimationManager,      ClassID(GlobalGameManager),   false, kClassNoCallbacks, Pending) \
    X(AnimationClip,         ClassID(Motion),              false, kClassInit | kClassCleanup, Built) \
    X(WorldParticleCollider, ClassID(Component),           false, kClassNoCallbacks, Built) \
    X(TagManager,            ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(AudioListener,         ClassID(AudioBehaviour),      false, kClassInit | kClassCleanup, Built) \
    X(AudioSource,           ClassID(AudioBehaviour),      false, kClassInit | kClassCleanup, Built) \
    X(AudioClip,             ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(RenderTexture,         ClassID(Texture),             false, kClassNoCallbacks, Built) \
    X(Cubemap,               ClassID(Texture2D),           false, kClassNoCallbacks, Built) \
    X(GUILayer,              ClassID(Behaviour),           false, kClassInit | kClassCleanup, Built) \
    X(ScriptMapper,          ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(Animator,              ClassID(Behaviour),           false, kClassInit | kClassCleanup, Pending) \
    X(DelayedCallManager,    ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(RenderSettings,        ClassID(LevelGameManager),    false, kClassInit | kClassPostInit | kClassCleanup, Built) \
    X(Light,                 ClassID(Behaviour),           false, kClassInit | kClassCleanup, Built) \
    X(Animation,             ClassID(Behaviour),           false, kClassInit | kClassCleanup, Pending) \
    X(MonoBehaviour,         ClassID(Behaviour),           false, kClassInit | kClassCleanup, Placeholder) \
    X(MonoScript,            ClassID(TextAsset),           false, kClassNoCallbacks, Placeholder) \
    X(MonoManager,           ClassID(GlobalGameManager),   false, kClassNoCallbacks, Placeholder) \
    X(Flare,                 ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(FlareLayer,            ClassID(Behaviour),           false, kClassNoCallbacks, Built) \
    X(NavMeshLayers,         ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(HaloManager,           ClassID(LevelGameManager),    false, kClassNoCallbacks, Built) \
    X(Font,                  ClassID(NamedObject),         false, kClassInit | kClassCleanup, Built) \
    X(PlayerSettings,        ClassID(GlobalGameManager),   false, kClassInit | kClassPostInit | kClassCleanup, Built) \
    X(NamedObject,           ClassID(EditorExtension),     true,  kClassNoCallbacks, Built) \
    X(CapsuleCollider,       ClassID(Collider),            false, kClassInit | kClassCleanup, Built) \
    X(SkinnedMeshRenderer,   ClassID(Renderer),            false, kClassInit | kClassCleanup, Built) \
    X(BuildSettings,         ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(ResourceManager,       ClassID(GlobalGameManager),   false, kClassNoCallbacks, Built) \
    X(PreloadData,           ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(MasterServerInterface, ClassID(GlobalGameManager),   false, kClassNoCallbacks, Placeholder) \
    X(LightmapSettings,      ClassID(LevelGameManager),    false, kClassNoCallbacks, Built) \
    X(AudioReverbZone,       ClassID(Behaviour),           false, kClassNoCallbacks, Built) \
    X(AudioBehaviour,        ClassID(Behaviour),           true,  kClassNoCallbacks, Built) \
    X(GUIElement,            ClassID(Behaviour),           true,  kClassNoCallbacks, Built) \
    X(GUITexture,            ClassID(GUIElement),          false, kClassNoCallbacks, Built) \
    X(NavMeshAgent,          ClassID(Behaviour),           false, kClassNoCallbacks, Built) \
    X(NavMeshSettings,       ClassID(LevelGameManager),    false, kClassInit | kClassCleanup, Built) \
    X(LightProbes,           ClassID(NamedObject),         false, kClassNoCallbacks, Built) \
    X(ParticleSystem,        ClassID(Component),           false, kClassNoCallbacks, Built) \
    X(ParticleSystemRenderer, ClassID(Renderer),           false, kClassInit | kClassCleanup, Built) \
    X(LODGroup,              ClassID(Component),           false, kClassInit | kClassCleanup, Built) \
    X(Motion,                ClassID(NamedObject),         true,  kClassNoCallbacks, Built) \
    X(NavMesh,               ClassID(NamedObject),         false, kClassNoCallbacks, Built)
