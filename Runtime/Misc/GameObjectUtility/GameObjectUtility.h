#pragma once
// The game-object utility: the one place where game objects and components are created with
// their required companions (ComponentRequirement.h) and destroyed safely. It refuses every
// change that would corrupt a game object that is being activated, deactivated or destroyed,
// and says why: functions with an error string fill it with the reason (empty on success),
// the others log it. Objects that a callback may destroy are held by instance ID across the
// callback and looked up again afterwards. Main thread only.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class Component;
class GameObject;
class MessageIdentifier;
class Object;
struct MessageData;

// A new active game object named name, then AddComponents of the null-terminated list of
// component class names that follows.
GameObject& CreateGameObject(const std::string& name, const char* componentName, ...) __attribute__((sentinel));

// AddComponentByClassName of each name of the null-terminated list; each failure is logged and
// the remaining names are still tried.
void AddComponents(GameObject& gameObject, const char* componentName, ...) __attribute__((sentinel));

// Adds the engine class (a leading "MirelEngine." is dropped) or the script of that class name.
Component* AddComponentByClassName(GameObject& gameObject, const std::string& name, std::string* error);

// The add with every check and the resolution of required components, which are added first.
// script is the script asset for class 114 (script component), else null.
Component* AddComponentChecked(GameObject& gameObject, int classID, Object* script, std::string* error);

// False, naming the concrete classes to add instead, when classID is abstract.
bool CanAddRequiredComponent(GameObject& gameObject, int classID, std::string* error);

// Creates and attaches a component without any check. Null (with the reason) when the class
// makes no object or a callback destroyed the new component.
Component* ProduceComponentForAdd(GameObject& gameObject, int classID, Object* script, std::string* error);

// False when another component of the game object depends on this one and nothing else of its
// kind stands in for it, or when it is a Transform.
bool CanRemoveComponent(Component& component, std::string* error);

// Destroys a component, a game object with its hierarchy, or any other object, now. Refusals
// are logged. forceDestroy skips the dependency check of components. Null is ignored.
void DestroyObjectWithChecks(Object* object, bool forceDestroy = false);
// DestroyObjectWithChecks (not forced) after delay seconds, through a delayed call that runs
// after the fixed steps or after Update, whichever comes first once due. Nothing happens when
// the object is gone by then.
void DestroyObjectDelayed(Object* object, float delay);
// Deactivates, tells every object of the hierarchy, then deletes it children first.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Frees a loaded game object and its loaded components without any callbacks (asset
// unloading), under the object-creation lock.
void UnloadGameObjectAndComponents(GameObject& gameObject);

// Sends the message to every game object active in the hierarchy, in ascending instance ID;
// objects destroyed or deactivated by earlier receivers are skipped.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);

// The first / every active game object of the tagged list with this tag (tag 0 is untagged:
// none).
GameObject* FindGameObjectWithTag(uint16_t tag);
void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& out);

// For class 114 the first script component running script's class or a class derived from it
// (null without a script or script class); otherwise the first component derived from classID.
Component* FindComponentOfClassOrScript(GameObject& gameObject, int classID, Object* script);

// "name (MirelEngine.ClassName)", "name (ScriptClass)" for a script component, "null" for none.
std::string DescribeObjectForDisplay(Object* object);

// Reset, PostReset and AfterLoad as for an object created from code.
void ResetAndAwakeComponent(Component& component);
