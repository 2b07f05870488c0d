// Internal calls of MirelEngine.GameObject and MirelEngine.Component: creating game objects,
// adding and finding components, finding objects by path and tag, tags, layers, active flags,
// primitives and script messages.
#include "Runtime/ExportGenerated/GameObjectBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/Player/CreatePrimitive.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>

namespace
{
// Where the add refusals of the bindings are reported from (a plain log entry with the game
// object's instance ID).
constexpr const char* kGameObjectExportFile = "Runtime/Export/GameObjectExport";

// The entry is logged at info level, so a refused add neither raises nor shows as an error; the
// caller returns null after it. line is the number reported with kGameObjectExportFile, not a
// position in this source: 79 for adds by type, 38 for adds by name.
void LogAddComponentRefusal(const std::string& error, GameObject& gameObject, int line)
{
    LogMessageString(error, 0, kGameObjectExportFile, line, kLogModeInfo, gameObject.GetInstanceID(), 0);
}
}

// Returns a pointer to an object that is never null, since CreateGameObject gives a reference. No
// managed wrapper is made here; the caller has to attach one.
GameObject* CreateGameObjectForScripting(MonoString* name)
{
    // Only a null name gets the default. An empty string from a script stays empty.
    const std::string text = name != nullptr ? ScriptingStringToStdString(name) : std::string("New Game Object");
    return &CreateGameObject(text, "Transform", nullptr);
}

// Adds a component for a managed type and returns its wrapper, or null if it could not be added.
// An engine class is resolved to its own class ID; any other class is added as a MonoBehaviour
// with a MonoScript saying which class it runs. With newScript set, the lookup of an existing
// MonoScript is skipped and one is created.
MonoObject* AddComponentOfSystemType(GameObject& gameObject, MonoObject* systemType, bool newScript)
{
    MonoClass* klass = GetScriptingTypeOfSystemType(systemType);
    // A type that yields no class ends here with null and without a log entry.
    if (klass == nullptr)
        return nullptr;
    std::string error;
    int classID = 0;
    MonoScript* script = nullptr;
    if (ScriptingClassIsEngineType(klass))
    {
        // mono_class_get_name gives the name without its namespace, so MirelEngine.Camera is
        // looked up as "Camera".
        classID = StringToClassID(mono_class_get_name(klass));
    }
    else
    {
        // The manager may be null; the lookup is then skipped and a script is created for the
        // class below.
        MonoManager* manager = GetMonoManagerPtr();
        if (!newScript && manager != nullptr)
            script = manager->FindScriptForClass(klass);
        // Reached with null in three cases: newScript was set, there is no manager, or the manager
        // knows no script for this class.
        if (script == nullptr)
            script = MonoScript::CreateForClass(klass);
        if (script == nullptr)
        {
            LogAddComponentRefusal(error, gameObject, 79);
            return nullptr;
        }
        // All script components share this one native class ID, so the script pointer is what
        // tells them apart.
        classID = ClassID(MonoBehaviour);
    }
    // script is still null for an engine type. If the add is refused, the reason comes back in
    // error and is logged below.
    Component* component = AddComponentChecked(gameObject, classID, script, &error);
    if (component == nullptr)
    {
        LogAddComponentRefusal(error, gameObject, 79);
        return nullptr;
    }
    return GetScriptingWrapper(component);
}

// The by-name counterpart of AddComponentOfSystemType. The class name is resolved by
// AddComponentByClassName, so no managed type is needed, and a refusal is likewise logged and
// answered with null.
MonoObject* AddComponentByClassNameForScripting(GameObject& gameObject, MonoString* className)
{
    std::string error;
    Component* component = AddComponentByClassName(gameObject, ScriptingStringToStdString(className), &error);
    if (component == nullptr)
    {
        LogAddComponentRefusal(error, gameObject, 38);
        return nullptr;
    }
    return GetScriptingWrapper(component);
}

void RegisterAllInternalCallsThunk()
{
    RegisterAllInternalCalls();
}

namespace
{
// Component classes of other areas that only the shortcut getters name.
enum
{
    // These are enumerators because the getters take the class ID as a template argument, which
    // must be a compile-time constant. Each number has to equal the ID the engine uses for that
    // class, or the getter looks for the wrong component.
    kHingeJointClassID = 59,
    kConstantForceClassID = 75,
    kParticleEmitterClassID = 88,
    kLightClassID = 108,
    kGUITextClassID = 132,
    kNetworkViewClassID = 148,
    kParticleSystemClassID = 198,
};

// Two different failures raise here: a wrapper with no native component behind it, and a component
// that has no game object. Callers get a reference and need no null test.
GameObject& GameObjectOfComponentOrRaise(MonoObject* self)
{
    Component* component = ScriptingWrapperToOrRaise<Component>(self);
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseMirelExceptionFormat("The component is not attached to any game object!");
    return *gameObject;
}

// Lets a lookup be passed straight in: a component that was not found becomes a managed null, not
// an exception.
MonoObject* WrapperOf(Component* component)
{
    return component != nullptr ? GetScriptingWrapper(component) : nullptr;
}

// Component

MonoObject* Component_Get_Custom_PropTransform(MonoObject* self)
{
    // The transform is looked up on the owning game object, so a detached component raises instead
    // of giving null.
    return WrapperOf(GameObjectOfComponentOrRaise(self).FindComponentOfClass(ClassID(Transform)));
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    // The search runs over the components of the owning game object, so the component asked may
    // itself be the one returned.
    return GetComponentOfSystemType(GameObjectOfComponentOrRaise(self), type);
}

MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self)
{
    // Unlike the other Component getters here, this one answers null for a component without a
    // game object. A component whose native side is gone still raises.
    GameObject* gameObject = ScriptingWrapperToOrRaise<Component>(self)->GetGameObjectPtr();
    return gameObject != nullptr ? GetScriptingWrapper(gameObject) : nullptr;
}

MonoObject* Component_Get_Custom_PropCamera(MonoObject* self)
{
    // Uses the same lookup as the game object's camera getter, so both shortcuts find the same
    // component.
    return WrapperOf(GameObjectOfComponentOrRaise(self).FindComponentOfClass(ClassID(Camera)));
}

MonoObject* Component_Get_Custom_PropAudio(MonoObject* self)
{
    // Looks for classes derived from AudioSource, as the game object's audio getter does; a change
    // to one needs the same change in the other.
    return WrapperOf(GameObjectOfComponentOrRaise(self).FindComponentDerivedFrom(ClassID(AudioSource)));
}

// GameObject

GameObject& Self(MonoObject* self)
{
    // The dereference relies on ScriptingWrapperToOrRaise raising for a wrapper without a native
    // object, so the calls below can use the reference directly.
    return *ScriptingWrapperToOrRaise<GameObject>(self);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int kind)
{
    // A negative kind must be stopped before the cast, which would turn -1 into 4294967295. Kinds
    // that are too large are left to CreatePrimitive, whose null is passed on.
    if (kind < 0)
        return nullptr;
    GameObject* gameObject = CreatePrimitive(static_cast<unsigned>(kind));
    return gameObject != nullptr ? GetScriptingWrapper(gameObject) : nullptr;
}

MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    // The text behind c_str() belongs to a temporary string that lasts until the end of this
    // statement, so the search must not keep the pointer.
    Transform* transform = FindTransformByPath(ScriptingStringToStdString(name).c_str());
    // No match gives null. Otherwise the wrapper returned is the game object's, not that of the
    // transform found.
    return transform != nullptr ? GetScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}

void GameObject_CUSTOM_StopAnimation()
{
    // Reports and does nothing else: no animation is stopped by this call.
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

void GameObject_CUSTOM_PlayAnimation()
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

// With the clip's own wrap mode.
void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clip, float time)
{
    GameObject& gameObject = Self(self);
    // Both objects are resolved before sampling, so a missing clip raises with the game object's
    // pose unchanged.
    AnimationClip& animation = *ScriptingWrapperToOrRaise<AnimationClip>(clip);
    SampleAnimation(gameObject, animation, time, animation.GetWrapMode());
}

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* wrapper, MonoString* name)
{
    // The managed object already exists, as this call serves its construction. The native object
    // is therefore attached to it; asking GetScriptingWrapper for one would not tie it to this
    // wrapper.
    AttachScriptingWrapper(wrapper, CreateGameObjectForScripting(name));
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* type)
{
    // false allows a MonoScript already known for the class to be reused.
    return AddComponentOfSystemType(Self(self), type, false);
}

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    return AddComponentByClassNameForScripting(Self(self), className);
}

// The send options (whether a receiver is required) are not looked at.
void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    // The unnamed last parameter still has to be there, because the runtime passes four arguments
    // for this call.
    BroadcastMessageString(Self(self), methodName, value);
}

void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendMessageToGameObjectString(Self(self), methodName, value);
}

void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendMessageUpwardsString(Self(self), methodName, value);
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    // The tag text is turned into its number once, so the search compares numbers and not strings.
    const int number = TagFromScriptingString(tag);
    static dynamic_array<GameObject*> found;   // reused between calls
    // The list is static and still holds the previous call's objects, so it has to be emptied
    // before it is filled. Its old pointers may be stale by now and must not be read.
    found.clear();
    FindGameObjectsWithTag(static_cast<uint16_t>(number), found);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* gameObjectClass = manager != nullptr ? ScriptingClassForClassID(ClassID(GameObject)) : nullptr;
    // With no match the length asked for is 0, so a script gets an empty array; null is kept for
    // the case where no array could be made.
    MonoArray* array = ScriptingArrayNew(gameObjectClass, static_cast<int>(found.size()));
    if (array == nullptr)
        return nullptr;
    // Object references are stored with mono_array_setref so that the garbage collector is told of
    // the write. A plain store could hide a wrapper from a generational collection.
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(array, i, GetScriptingWrapper(found[i]));
    return array;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    // Gives a single object, with null for no match, where the plural call gives an array.
    GameObject* gameObject = FindGameObjectWithTag(static_cast<uint16_t>(TagFromScriptingString(tag)));
    return gameObject != nullptr ? GetScriptingWrapper(gameObject) : nullptr;
}

MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = Self(self);
    // The tag number is compared as it comes, without the narrowing used by the find and set
    // calls: under that cast -1 would become 65535.
    return TagFromScriptingString(tag) == gameObject.GetTag();
}

void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* tag)
{
    // Resolved first, so a destroyed object raises before the tag text is looked up.
    GameObject& gameObject = Self(self);
    gameObject.SetTag(static_cast<uint16_t>(TagFromScriptingString(tag)));
}

MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    const std::string& name = TagToString(Self(self).GetTag());
    // A tag number with no name behind it reads as an empty string. That raises here, so a script
    // never receives an empty tag.
    if (name.empty())
        RaiseMirelExceptionFormat("GameObject has undefined tag!");
    return ScriptingStringNewFromStdString(name);
}

void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, MonoBoolean state)
{
    GameObject& gameObject = Self(self);
    // A prefab (an object of an asset file) is never active: its hierarchy is left as it is.
    if (gameObject.IsPersistent())
    {
        char message[1024];
        // snprintf cuts the text to 1023 characters and a terminator, so a very long object name
        // shortens the message and cannot overrun the buffer.
        std::snprintf(message, sizeof(message), "Prefab GameObject's can not be made active! (%s)", gameObject.GetName());
        // The instance ID ties the log entry to the prefab. The call then returns without raising,
        // so the script carries on.
        ErrorStringObject(message, gameObject.GetInstanceID());
        return;
    }
    gameObject.SetActiveRecursively(state != 0);
}

MonoBoolean GameObject_Get_Custom_PropActiveInHierarchy(MonoObject* self)
{
    return Self(self).IsActive();
}

MonoBoolean GameObject_Get_Custom_PropActiveSelf(MonoObject* self)
{
    // Asks IsSelfActive, where activeInHierarchy asks IsActive; the two can differ for an object
    // under an inactive parent.
    return Self(self).IsSelfActive();
}

// Registered for both SetActive and the older set_active property, so a change here alters both.
void GameObject_CUSTOM_SetActive(MonoObject* self, MonoBoolean value)
{
    GameObject& gameObject = Self(self);
    if (value)
        gameObject.Activate();
    else
        gameObject.Deactivate();
}

MonoBoolean GameObject_Get_Custom_PropActive(MonoObject* self)
{
    // The same answer as activeInHierarchy, not activeSelf.
    return Self(self).IsActive();
}

void GameObject_Set_Custom_PropLayer(MonoObject* self, int layer)
{
    // No range test is made at this point; the layer goes to SetLayer as given.
    Self(self).SetLayer(layer);
}

int GameObject_Get_Custom_PropLayer(MonoObject* self)
{
    // Cast back to int, the type managed code declares for a layer.
    return static_cast<int>(Self(self).GetLayer());
}

// The component shortcuts: the first component of the kind in component order, or null.
template<int classID>
MonoObject* GameObject_Get_ComponentDerivedFrom(MonoObject* self)
{
    // An internal call receives nothing but self, so the class ID is fixed as a template argument.
    // Each ID in the registration list gives a function of its own whose address can be
    // registered.
    return WrapperOf(Self(self).FindComponentDerivedFrom(classID));
}

template<int classID>
MonoObject* GameObject_Get_ComponentOfClass(MonoObject* self)
{
    // Differs from the template above only in the lookup, FindComponentOfClass in place of
    // FindComponentDerivedFrom. Which one a shortcut uses is chosen in the registration list.
    return WrapperOf(Self(self).FindComponentOfClass(classID));
}

MonoObject* GameObject_Get_Custom_PropCollider(MonoObject* self)
{
    // Collider is a base class, so the derived lookup is needed to find a concrete kind of
    // collider.
    return WrapperOf(Self(self).FindComponentDerivedFrom(ClassID(Collider)));
}

MonoObject* GameObject_Get_Custom_PropCamera(MonoObject* self)
{
    return WrapperOf(Self(self).FindComponentOfClass(ClassID(Camera)));
}

MonoObject* GameObject_Get_Custom_PropRigidbody(MonoObject* self)
{
    return WrapperOf(Self(self).FindComponentDerivedFrom(ClassID(Rigidbody)));
}

MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    // The same lookup as Component's transform getter, but starting from the object itself, so
    // there is no detached case to raise for.
    return WrapperOf(Self(self).FindComponentOfClass(ClassID(Transform)));
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoObject* type, MonoBoolean typed, MonoBoolean recursive, MonoBoolean includeInactive)
{
    // The three flags are normalised to bool and keep their order: typed, recursive,
    // includeInactive. A swap would still compile, since all are the same type.
    return GetComponentsOfSystemType(Self(self), type, typed != 0, recursive != 0, includeInactive != 0);
}

MonoBoolean GameObject_Get_Custom_PropIsStaticBatchable(MonoObject* self)
{
    return Self(self).IsStaticBatchable();
}

void GameObject_Set_Custom_PropIsStatic(MonoObject* self, MonoBoolean value)
{
    // Any non-zero byte counts as true.
    Self(self).SetIsStatic(value != 0);
}

MonoBoolean GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    return Self(self).GetIsStatic();
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name)
{
    GameObject& gameObject = Self(self);
    // The name's text lives in a temporary until this statement ends, long enough for the lookup.
    return GetComponentByName(gameObject, ScriptingStringToStdString(name).c_str());
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    // Shares GetComponentOfSystemType with Component.GetComponent, so both give the same answer
    // for the same game object.
    return GetComponentOfSystemType(Self(self), type);
}
}

// The names are the managed ones and the functions may serve several: SetActive and set_active
// share one function, and many component shortcuts are instances of the two templates. A new
// shortcut needs an entry here and a class ID known at compile time.
MIREL_INTERNAL_CALL(Component, get_transform, Component_Get_Custom_PropTransform)
MIREL_INTERNAL_CALL(Component, GetComponent, Component_CUSTOM_GetComponent)
MIREL_INTERNAL_CALL(Component, get_gameObject, Component_Get_Custom_PropGameObject)
MIREL_INTERNAL_CALL(Component, get_camera, Component_Get_Custom_PropCamera)
MIREL_INTERNAL_CALL(Component, get_audio, Component_Get_Custom_PropAudio)

MIREL_INTERNAL_CALL(GameObject, CreatePrimitive, GameObject_CUSTOM_CreatePrimitive)
MIREL_INTERNAL_CALL(GameObject, Find, GameObject_CUSTOM_Find)
MIREL_INTERNAL_CALL(GameObject, StopAnimation, GameObject_CUSTOM_StopAnimation)
MIREL_INTERNAL_CALL(GameObject, PlayAnimation, GameObject_CUSTOM_PlayAnimation)
MIREL_INTERNAL_CALL(GameObject, SampleAnimation, GameObject_CUSTOM_SampleAnimation)
MIREL_INTERNAL_CALL(GameObject, Internal_CreateGameObject, GameObject_CUSTOM_Internal_CreateGameObject)
MIREL_INTERNAL_CALL(GameObject, Internal_AddComponentWithType, GameObject_CUSTOM_Internal_AddComponentWithType)
MIREL_INTERNAL_CALL(GameObject, AddComponent, GameObject_CUSTOM_AddComponent)
MIREL_INTERNAL_CALL(GameObject, BroadcastMessage, GameObject_CUSTOM_BroadcastMessage)
MIREL_INTERNAL_CALL(GameObject, SendMessage, GameObject_CUSTOM_SendMessage)
MIREL_INTERNAL_CALL(GameObject, SendMessageUpwards, GameObject_CUSTOM_SendMessageUpwards)
MIREL_INTERNAL_CALL(GameObject, FindGameObjectsWithTag, GameObject_CUSTOM_FindGameObjectsWithTag)
MIREL_INTERNAL_CALL(GameObject, FindGameObjectWithTag, GameObject_CUSTOM_FindGameObjectWithTag)
MIREL_INTERNAL_CALL(GameObject, CompareTag, GameObject_CUSTOM_CompareTag)
MIREL_INTERNAL_CALL(GameObject, set_tag, GameObject_Set_Custom_PropTag)
MIREL_INTERNAL_CALL(GameObject, get_tag, GameObject_Get_Custom_PropTag)
MIREL_INTERNAL_CALL(GameObject, SetActiveRecursively, GameObject_CUSTOM_SetActiveRecursively)
MIREL_INTERNAL_CALL(GameObject, get_activeInHierarchy, GameObject_Get_Custom_PropActiveInHierarchy)
MIREL_INTERNAL_CALL(GameObject, get_activeSelf, GameObject_Get_Custom_PropActiveSelf)
MIREL_INTERNAL_CALL(GameObject, SetActive, GameObject_CUSTOM_SetActive)
MIREL_INTERNAL_CALL(GameObject, set_active, GameObject_CUSTOM_SetActive)
MIREL_INTERNAL_CALL(GameObject, get_active, GameObject_Get_Custom_PropActive)
MIREL_INTERNAL_CALL(GameObject, set_layer, GameObject_Set_Custom_PropLayer)
MIREL_INTERNAL_CALL(GameObject, get_layer, GameObject_Get_Custom_PropLayer)
MIREL_INTERNAL_CALL(GameObject, get_particleSystem, GameObject_Get_ComponentDerivedFrom<kParticleSystemClassID>)
MIREL_INTERNAL_CALL(GameObject, get_particleEmitter, GameObject_Get_ComponentDerivedFrom<kParticleEmitterClassID>)
MIREL_INTERNAL_CALL(GameObject, get_hingeJoint, GameObject_Get_ComponentDerivedFrom<kHingeJointClassID>)
MIREL_INTERNAL_CALL(GameObject, get_guiTexture, GameObject_Get_ComponentDerivedFrom<ClassID(GUITexture)>)
MIREL_INTERNAL_CALL(GameObject, get_guiElement, GameObject_Get_ComponentDerivedFrom<ClassID(GUIElement)>)
MIREL_INTERNAL_CALL(GameObject, get_networkView, GameObject_Get_ComponentDerivedFrom<kNetworkViewClassID>)
MIREL_INTERNAL_CALL(GameObject, get_guiText, GameObject_Get_ComponentDerivedFrom<kGUITextClassID>)
MIREL_INTERNAL_CALL(GameObject, get_audio, GameObject_Get_ComponentDerivedFrom<ClassID(AudioSource)>)
MIREL_INTERNAL_CALL(GameObject, get_renderer, GameObject_Get_ComponentDerivedFrom<ClassID(Renderer)>)
MIREL_INTERNAL_CALL(GameObject, get_constantForce, GameObject_Get_ComponentDerivedFrom<kConstantForceClassID>)
MIREL_INTERNAL_CALL(GameObject, get_animation, GameObject_Get_ComponentOfClass<ClassID(Animation)>)
MIREL_INTERNAL_CALL(GameObject, get_light, GameObject_Get_ComponentOfClass<kLightClassID>)
MIREL_INTERNAL_CALL(GameObject, get_collider, GameObject_Get_Custom_PropCollider)
MIREL_INTERNAL_CALL(GameObject, get_camera, GameObject_Get_Custom_PropCamera)
MIREL_INTERNAL_CALL(GameObject, get_rigidbody, GameObject_Get_Custom_PropRigidbody)
MIREL_INTERNAL_CALL(GameObject, get_transform, GameObject_Get_Custom_PropTransform)
MIREL_INTERNAL_CALL(GameObject, GetComponentsInternal, GameObject_CUSTOM_GetComponentsInternal)
MIREL_INTERNAL_CALL(GameObject, get_isStaticBatchable, GameObject_Get_Custom_PropIsStaticBatchable)
MIREL_INTERNAL_CALL(GameObject, set_isStatic, GameObject_Set_Custom_PropIsStatic)
MIREL_INTERNAL_CALL(GameObject, get_isStatic, GameObject_Get_Custom_PropIsStatic)
MIREL_INTERNAL_CALL(GameObject, GetComponentByName, GameObject_CUSTOM_GetComponentByName)
MIREL_INTERNAL_CALL(GameObject, GetComponent, GameObject_CUSTOM_GetComponent)
