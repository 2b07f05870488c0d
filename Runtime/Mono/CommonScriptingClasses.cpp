/*
 * Resolves a fixed table of managed classes and methods by name and stores the Mono pointers in a
 * CommonScriptingClasses struct, so native code can use a field instead of repeating the lookup. A
 * fill clears the struct and then walks the table: each row's kind picks the image to search, and
 * a pointer to member in the row says which field receives the result. Missing required rows are
 * logged, missing optional ones are left null without a message, and neither stops the fill. The
 * manager must already have its engine image when the fill runs, or the rows that search it come
 * out null.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <cstdio>
#include <cstring>

namespace
{
// The columns are kind, namespace, class, method name, required flag, class slot and method slot.
// Each row sets exactly one of the two slots, and a method name is given exactly when the method
// slot is set; FillCommonScriptingClasses relies on both. A row marked false in the required
// column may be absent without a message, so code that uses its field has to expect null. For
// example, the Camera row is required and fills the camera field, while the Collider row is
// optional and fills collider.
const CommonScriptingEntry kEntries[] = {
    {kCommonEngineClass, "MirelEngine", "MonoBehaviour", nullptr, true, &CommonScriptingClasses::monoBehaviour, nullptr},
    {kCommonEngineClass, "MirelEngine", "Component", nullptr, true, &CommonScriptingClasses::component, nullptr},
    {kCommonEngineClass, "MirelEngine", "ScriptableObject", nullptr, true, &CommonScriptingClasses::scriptableObject, nullptr},
    {kCommonEngineClass, "MirelEngine", "Vector2", nullptr, true, &CommonScriptingClasses::vector2, nullptr},
    {kCommonEngineClass, "MirelEngine", "Vector3", nullptr, true, &CommonScriptingClasses::vector3, nullptr},
    {kCommonEngineClass, "MirelEngine", "Vector4", nullptr, true, &CommonScriptingClasses::vector4, nullptr},
    {kCommonEngineClass, "MirelEngine", "Rect", nullptr, true, &CommonScriptingClasses::rect, nullptr},
    {kCommonEngineClass, "MirelEngine", "RectOffset", nullptr, true, &CommonScriptingClasses::rectOffset, nullptr},
    {kCommonEngineClass, "MirelEngine", "Quaternion", nullptr, true, &CommonScriptingClasses::quaternion, nullptr},
    {kCommonEngineClass, "MirelEngine", "Matrix4x4", nullptr, true, &CommonScriptingClasses::matrix4x4, nullptr},
    {kCommonEngineClass, "MirelEngine", "Bounds", nullptr, true, &CommonScriptingClasses::bounds, nullptr},
    {kCommonEngineClass, "MirelEngine", "Resolution", nullptr, true, &CommonScriptingClasses::resolution, nullptr},
    {kCommonEngineClass, "MirelEngine", "Particle", nullptr, true, &CommonScriptingClasses::particle, nullptr},
    {kCommonEngineClass, "MirelEngine", "Color", nullptr, true, &CommonScriptingClasses::color, nullptr},
    {kCommonEngineClass, "MirelEngine", "Color32", nullptr, true, &CommonScriptingClasses::color32, nullptr},
    {kCommonEngineClass, "MirelEngine", "RaycastHit", nullptr, false, &CommonScriptingClasses::raycastHit, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimationState", nullptr, false, &CommonScriptingClasses::animationState, nullptr},
    {kCommonEngineClass, "MirelEngine", "Collider", nullptr, false, &CommonScriptingClasses::collider, nullptr},
    {kCommonEngineClass, "MirelEngine", "Camera", nullptr, true, &CommonScriptingClasses::camera, nullptr},
    {kCommonEngineClass, "MirelEngine", "RenderTexture", nullptr, true, &CommonScriptingClasses::renderTexture, nullptr},
    {kCommonEngineClass, "MirelEngine", "LayerMask", nullptr, true, &CommonScriptingClasses::layerMask, nullptr},
    {kCommonEngineClass, "MirelEngine", "SerializeField", nullptr, true, &CommonScriptingClasses::serializeField, nullptr},
    {kCommonCoreClass, "System", "Enum", nullptr, false, &CommonScriptingClasses::enumClass, nullptr},
    {kCommonCoreClass, "System.Collections", "IEnumerator", nullptr, false, &CommonScriptingClasses::iEnumerator, nullptr},
    {kCommonCoreClass, "System", "Object", nullptr, false, &CommonScriptingClasses::systemObject, nullptr},
    {kCommonCoreClass, "System", "UInt16", nullptr, false, &CommonScriptingClasses::uInt16, nullptr},
    {kCommonCoreClass, "System", "UInt32", nullptr, false, &CommonScriptingClasses::uInt32, nullptr},
    {kCommonCoreClass, "System", "Int16", nullptr, false, &CommonScriptingClasses::int16, nullptr},
    {kCommonCoreClass, "System", "MulticastDelegate", nullptr, false, &CommonScriptingClasses::multicastDelegate, nullptr},
    {kCommonCoreClass, "System", "Byte", nullptr, false, &CommonScriptingClasses::byteClass, nullptr},
    {kCommonCoreClass, "System", "Int32", nullptr, false, &CommonScriptingClasses::int32, nullptr},
    {kCommonCoreClass, "System", "String", nullptr, false, &CommonScriptingClasses::string, nullptr},
    {kCommonCoreClass, "System", "Single", nullptr, false, &CommonScriptingClasses::floatSingle, nullptr},
    {kCommonCoreClass, "System", "Double", nullptr, false, &CommonScriptingClasses::floatDouble, nullptr},
    {kCommonEngineClass, "MirelEngine", "WaitForSeconds", nullptr, true, &CommonScriptingClasses::waitForSeconds, nullptr},
    {kCommonEngineClass, "MirelEngine", "WaitForFixedUpdate", nullptr, true, &CommonScriptingClasses::waitForFixedUpdate, nullptr},
    {kCommonEngineClass, "MirelEngine", "WaitForEndOfFrame", nullptr, true, &CommonScriptingClasses::waitForEndOfFrame, nullptr},
    {kCommonEngineClass, "MirelEngine", "CharacterInfo", nullptr, true, &CommonScriptingClasses::characterInfo, nullptr},
    {kCommonEngineMethod, "MirelEngine", "Font", "InvokeFontTextureRebuildCallback_Internal", true, nullptr, &CommonScriptingClasses::fontInvokeFontTextureRebuildCallback_Internal},
    {kCommonEngineClass, "MirelEngine", "AssetBundleCreateRequest", nullptr, true, &CommonScriptingClasses::assetBundleCreateRequest, nullptr},
    {kCommonEngineClass, "MirelEngine", "WWW", nullptr, false, &CommonScriptingClasses::www, nullptr},
    {kCommonEngineClass, "MirelEngine", "Mesh", nullptr, false, &CommonScriptingClasses::mesh, nullptr},
    {kCommonEngineClass, "MirelEngine", "Coroutine", nullptr, true, &CommonScriptingClasses::coroutine, nullptr},
    {kCommonEngineClass, "MirelEngine", "Collision", nullptr, false, &CommonScriptingClasses::collision, nullptr},
    {kCommonEngineClass, "MirelEngine", "ContactPoint", nullptr, false, &CommonScriptingClasses::contactPoint, nullptr},
    {kCommonEngineClass, "MirelEngine", "ControllerColliderHit", nullptr, false, &CommonScriptingClasses::controllerColliderHit, nullptr},
    {kCommonEngineClass, "MirelEngine", "Event", nullptr, true, &CommonScriptingClasses::event, nullptr},
    {kCommonEngineClass, "MirelEngine", "Object", nullptr, true, &CommonScriptingClasses::engineObject, nullptr},
    {kCommonEngineClass, "MirelEngine", "HideInInspector", nullptr, false, &CommonScriptingClasses::hideInInspector, nullptr},
    {kCommonEngineClass, "MirelEngine", "SerializePrivateVariables", nullptr, false, &CommonScriptingClasses::serializePrivateVariables, nullptr},
    {kCommonEngineClass, "MirelEngine", "RPC", nullptr, false, &CommonScriptingClasses::rpc, nullptr},
    {kCommonEngineClass, "MirelEngine", "HostData", nullptr, false, &CommonScriptingClasses::hostData, nullptr},
    {kCommonEngineClass, "MirelEngine", "BitStream", nullptr, false, &CommonScriptingClasses::bitStream, nullptr},
    {kCommonEngineClass, "MirelEngine", "NetworkPlayer", nullptr, false, &CommonScriptingClasses::networkPlayer, nullptr},
    {kCommonEngineClass, "MirelEngine", "NetworkViewID", nullptr, false, &CommonScriptingClasses::networkViewID, nullptr},
    {kCommonEngineClass, "MirelEngine", "NetworkMessageInfo", nullptr, false, &CommonScriptingClasses::networkMessageInfo, nullptr},
    {kCommonEngineClass, "MirelEngine", "GUIStyle", nullptr, true, &CommonScriptingClasses::guiStyle, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimationCurve", nullptr, true, &CommonScriptingClasses::animationCurve, nullptr},
    {kCommonEngineClass, "MirelEngine", "Keyframe", nullptr, true, &CommonScriptingClasses::keyframe, nullptr},
    {kCommonEngineClass, "MirelEngine", "BoneWeight", nullptr, true, &CommonScriptingClasses::boneWeight, nullptr},
    {kCommonEngineMethod, "MirelEngine", "SetupCoroutine", "InvokeMember", true, nullptr, &CommonScriptingClasses::setupCoroutineInvokeMember},
    {kCommonEngineMethod, "MirelEngine", "SetupCoroutine", "InvokeStatic", true, nullptr, &CommonScriptingClasses::setupCoroutineInvokeStatic},
    {kCommonEngineMethod, "MirelEngine", "AttributeHelperEngine", "GetRequiredComponents", true, nullptr, &CommonScriptingClasses::attributeHelperEngineGetRequiredComponents},
    {kCommonEngineMethod, "MirelEngine", "AttributeHelperEngine", "CheckIsEditorScript", true, nullptr, &CommonScriptingClasses::attributeHelperEngineCheckIsEditorScript},
    {kCommonEngineMethod, "MirelEngine", "StackTraceUtility", "ExtractStackTrace", true, nullptr, &CommonScriptingClasses::stackTraceUtilityExtractStackTrace},
    {kCommonEngineMethod, "MirelEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", true, nullptr, &CommonScriptingClasses::stackTraceUtilityExtractStringFromExceptionInternal},
    {kCommonEngineMethod, "MirelEngine", "StackTraceUtility", "PostprocessStacktrace", true, nullptr, &CommonScriptingClasses::stackTraceUtilityPostprocessStacktrace},
    {kCommonEngineMethod, "MirelEngine", "Application", "CallLogCallback", true, nullptr, &CommonScriptingClasses::applicationCallLogCallback},
    {kCommonCoreMethod, "System.Collections", "IEnumerator", "MoveNext", true, nullptr, &CommonScriptingClasses::iEnumeratorMoveNext},
    {kCommonCoreMethod, "System.Collections", "IEnumerator", "get_Current", false, nullptr, &CommonScriptingClasses::iEnumeratorGetCurrent},
    {kCommonCoreMethod, "System", "IDisposable", "Dispose", false, nullptr, &CommonScriptingClasses::iDisposableDispose},
    {kCommonEngineMethod, "MirelEngine", "GUIUtility", "BeginGUI", true, nullptr, &CommonScriptingClasses::guiUtilityBeginGUI},
    {kCommonEngineMethod, "MirelEngine", "GUIUtility", "EndGUI", true, nullptr, &CommonScriptingClasses::guiUtilityEndGUI},
    {kCommonEngineMethod, "MirelEngine", "GUI", "CallWindowDelegate", true, nullptr, &CommonScriptingClasses::guiCallWindowDelegate},
    {kCommonEngineMethod, "MirelEngine", "Terrain", "CullAllTerrains", false, nullptr, &CommonScriptingClasses::terrainCullAllTerrains},
    {kCommonEngineMethod, "MirelEngine", "Terrain", "CullAllTerrainsShadowCaster", false, nullptr, &CommonScriptingClasses::terrainCullAllTerrainsShadowCaster},
    {kCommonEngineClass, "MirelEngine", "DetailPrototype", nullptr, false, &CommonScriptingClasses::detailPrototype, nullptr},
    {kCommonEngineClass, "MirelEngine", "TreePrototype", nullptr, false, &CommonScriptingClasses::treePrototype, nullptr},
    {kCommonEngineClass, "MirelEngine", "TreeInstance", nullptr, false, &CommonScriptingClasses::treeInstance, nullptr},
    {kCommonEngineClass, "MirelEngine", "SplatPrototype", nullptr, false, &CommonScriptingClasses::splatPrototype, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimationEvent", nullptr, true, &CommonScriptingClasses::animationEvent, nullptr},
    {kCommonEngineClass, "MirelEngine", "AssetBundleRequest", nullptr, true, &CommonScriptingClasses::assetBundleRequest, nullptr},
    {kCommonEngineClass, "MirelEngine", "AsyncOperation", nullptr, true, &CommonScriptingClasses::asyncOperation, nullptr},
    {kCommonEngineClass, "MirelEngine", "CacheIndex", nullptr, true, &CommonScriptingClasses::cacheIndex, nullptr},
    {kCommonEngineClass, "MirelEngine", "CachedFile", nullptr, false, &CommonScriptingClasses::cachedFile, nullptr},
    {kCommonEngineClass, "MirelEngine", "ImageEffectOpaque", nullptr, false, &CommonScriptingClasses::imageEffectOpaque, nullptr},
    {kCommonEngineClass, "MirelEngine", "ImageEffectTransformsToLDR", nullptr, false, &CommonScriptingClasses::imageEffectTransformsToLDR, nullptr},
    {kCommonEngineMethod, "MirelEngine", "Event", "Internal_MakeMasterEventCurrent", true, nullptr, &CommonScriptingClasses::eventInternalMakeMasterEventCurrent},
    {kCommonEngineMethod, "MirelEngine", "SendMouseEvents", "DoSendMouseEvents", true, nullptr, &CommonScriptingClasses::sendMouseEventsDoSendMouseEvents},
    {kCommonEngineClass, "MirelEngine", "Gradient", nullptr, true, &CommonScriptingClasses::gradient, nullptr},
    {kCommonEngineClass, "MirelEngine", "GradientColorKey", nullptr, true, &CommonScriptingClasses::gradientColorKey, nullptr},
    {kCommonEngineClass, "MirelEngine", "GradientAlphaKey", nullptr, true, &CommonScriptingClasses::gradientAlphaKey, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimatorStateInfo", nullptr, true, &CommonScriptingClasses::animatorStateInfo, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimatorTransitionInfo", nullptr, true, &CommonScriptingClasses::animatorTransitionInfo, nullptr},
    {kCommonEngineClass, "MirelEngine", "AnimationInfo", nullptr, true, &CommonScriptingClasses::animationInfo, nullptr},
    {kCommonSingleArrayClass, "System", "Single", nullptr, false, &CommonScriptingClasses::floatSingleArray, nullptr},
    {kCommonAnyImageClass, "MirelEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, false, &CommonScriptingClasses::gameCenterPlatform, nullptr},
    {kCommonAnyImageClass, "MirelEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, false, &CommonScriptingClasses::gcScoreData, nullptr},
    {kCommonAnyImageClass, "MirelEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, false, &CommonScriptingClasses::gcAchievementData, nullptr},
    {kCommonAnyImageClass, "MirelEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, false, &CommonScriptingClasses::gcAchievementDescriptionData, nullptr},
    {kCommonAnyImageClass, "MirelEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, false, &CommonScriptingClasses::gcUserProfileData, nullptr},
};

// Gives the class a row names or, for a method row, the class that declares the method; finding
// the method itself is left to the caller. Null means the class was not found, and nothing is
// logged here, because only the caller weighs the row's required flag.
MonoClass* FindEntryClass(const CommonScriptingEntry& entry, MonoManager& manager)
{
    switch (entry.kind)
    {
    // Class and method kinds share a branch since both need the same class first. The kind matters
    // here only for choosing where to search.
    case kCommonEngineClass:
    case kCommonEngineMethod:
    {
        MonoImage* engine = manager.GetEngineImage();
        // Without an engine image the lookup is skipped rather than passed a null image. Each
        // engine row then resolves to null, and the required ones are reported one by one, so a
        // long run of such errors can come from this one cause.
        return engine != nullptr ? mono_class_from_name(engine, entry.nameSpace, entry.className) : nullptr;
    }
    case kCommonCoreClass:
    case kCommonCoreMethod:
        // The core library image comes from the runtime itself and not from the manager, so these
        // rows can resolve even when there is no engine image.
        return mono_class_from_name(mono_get_corlib(), entry.nameSpace, entry.className);
    case kCommonAnyImageClass:
        // The manager does the searching for classes that the table does not tie to one image. The
        // rows of this kind are the GameCenter ones, which are optional, so a build without them
        // fills their fields with null and logs nothing.
        return manager.FindClassInAnyImage(entry.nameSpace, entry.className);
    case kCommonSingleArrayClass:
        // The row's names take no part in this lookup: the class is built from the runtime's own
        // Single type with rank 1, which is float[]. The result goes to floatSingleArray, while
        // the separate System.Single row fills floatSingle with the element type.
        return mono_array_class_get(mono_get_single_class(), 1);
    }
    // Reached only by a kind that has no case above. A new kind added without one would resolve to
    // null here, and its required rows would be reported as not found.
    return nullptr;
}
}

// The count is worked out from the size of the array, so a new row is included without another
// edit. It is written unconditionally, so the pointer passed in must not be null.
const CommonScriptingEntry* GetCommonScriptingEntries(int* count)
{
    *count = static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]));
    // The table has static storage: the pointer stays valid for the whole run and the caller must
    // not free it.
    return kEntries;
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // Zeroing the bytes turns the class and method slots into null pointers in one step. This
    // holds only while the struct is plain data; a member with a constructor or a virtual function
    // would be overwritten by it.
    std::memset(&classes, 0, sizeof(classes));
}

// Walks the table once and writes the slot of each row, found or not. It can be run again on the
// same struct, for instance after the images changed, because nothing from the earlier fill is
// kept. Completion does not mean success: failures show only in the log and as null fields.
void FillCommonScriptingClasses(CommonScriptingClasses& classes, MonoManager& manager)
{
    // Clearing first also covers fields that have no row in the table, which the loop below would
    // never touch.
    ClearCommonScriptingClasses(classes);
    // One buffer serves both messages, each handed to ErrorString before the next is written.
    // Longer text is cut off by snprintf, which still terminates it.
    char message[512];
    for (const CommonScriptingEntry& entry : kEntries)
    {
        MonoClass* klass = FindEntryClass(entry, manager);
        // The slot, and not the kind, decides whether a row is a class or a method. A row with a
        // method kind but no method slot would be handled as a class and written through its class
        // slot.
        if (entry.methodSlot == nullptr)
        {
            // The pointer to member picks the field at run time: for the first row this is the
            // same as assigning classes.monoBehaviour. Null is stored as well, so a lookup that
            // failed is visible to users of the field.
            classes.*entry.classSlot = klass;
            // A missing Camera logs "Unable to find type MirelEngine.Camera", whereas a missing
            // WWW logs nothing and just leaves its field null.
            if (klass == nullptr && entry.required)
            {
                std::snprintf(message, sizeof(message), "Unable to find type %s.%s", entry.nameSpace, entry.className);
                ErrorString(message);
            }
            // Class rows must not go on to the method part, because their method name and method
            // slot are both null.
            continue;
        }
        // The -1 accepts any number of parameters, so a row cannot choose between overloads and
        // its method name should be unique in the class. For the IEnumerator and IDisposable rows
        // the result is the interface's own method, not the implementation in some object's class.
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, entry.methodName, -1) : nullptr;
        classes.*entry.methodSlot = method;
        // A missing class and a missing method end in the same message, since a class not found
        // has already made the method null. If Font itself were absent, the log would say "Unable
        // to find method InvokeFontTextureRebuildCallback_Internal in Font", so check that the
        // class exists before looking for a renamed method. Optional rows such as get_Current stay
        // silent.
        if (method == nullptr && entry.required)
        {
            std::snprintf(message, sizeof(message), "Unable to find method %s in %s", entry.methodName, entry.className);
            ErrorString(message);
        }
    }
}
