#pragma once
// The well-known managed classes and methods that engine code uses, looked up once per reload of
// the assemblies (MonoManager). Classes are of namespace MirelEngine unless the name says
// otherwise. An entry is null when the loaded modules do not have it; code that needs it then
// does nothing.
#include "Runtime/Mono/ScriptingTypes.h"

struct CommonScriptingClasses
{
    MonoClass* monoBehaviour;
    MonoClass* component;
    MonoClass* scriptableObject;
    MonoClass* vector2;
    MonoClass* vector3;
    MonoClass* vector4;
    MonoClass* rect;
    MonoClass* rectOffset;
    MonoClass* quaternion;
    MonoClass* matrix4x4;
    MonoClass* bounds;
    MonoClass* resolution;
    MonoClass* particle;
    MonoClass* color;
    MonoClass* color32;
    MonoClass* raycastHit;
    MonoClass* animationState;
    MonoClass* collider;
    MonoClass* camera;
    MonoClass* renderTexture;
    MonoClass* layerMask;
    MonoClass* serializeField;
    MonoClass* enumClass;               // System.Enum
    MonoClass* iEnumerator;             // System.Collections.IEnumerator
    MonoClass* systemObject;            // System.Object
    MonoClass* uInt16;
    MonoClass* uInt32;
    MonoClass* int16;
    MonoClass* multicastDelegate;
    MonoClass* byteClass;
    MonoClass* int32;
    MonoClass* string;
    MonoClass* floatSingle;
    MonoClass* floatDouble;
    MonoClass* waitForSeconds;
    MonoClass* waitForFixedUpdate;
    MonoClass* waitForEndOfFrame;
    MonoClass* characterInfo;
    MonoMethod* fontInvokeFontTextureRebuildCallback_Internal;
    MonoClass* assetBundleCreateRequest;
    MonoClass* www;
    MonoClass* mesh;
    MonoClass* coroutine;
    MonoClass* collision;
    MonoClass* contactPoint;
    MonoClass* controllerColliderHit;
    MonoClass* event;
    MonoClass* engineObject;            // MirelEngine.Object
    MonoClass* hideInInspector;
    MonoClass* serializePrivateVariables;
    MonoClass* rpc;
    MonoClass* hostData;
    MonoClass* bitStream;
    MonoClass* networkPlayer;
    MonoClass* networkViewID;
    MonoClass* networkMessageInfo;
    MonoClass* guiStyle;
    MonoClass* animationCurve;
    MonoClass* keyframe;
    MonoClass* boneWeight;
    MonoMethod* setupCoroutineInvokeMember;
    MonoMethod* setupCoroutineInvokeStatic;
    MonoMethod* attributeHelperEngineGetRequiredComponents;
    MonoMethod* attributeHelperEngineCheckIsEditorScript;
    MonoMethod* stackTraceUtilityExtractStackTrace;
    MonoMethod* stackTraceUtilityExtractStringFromExceptionInternal;
    MonoMethod* stackTraceUtilityPostprocessStacktrace;
    MonoMethod* applicationCallLogCallback;
    MonoMethod* iEnumeratorMoveNext;
    MonoMethod* iEnumeratorGetCurrent;
    MonoMethod* iDisposableDispose;
    MonoMethod* guiUtilityBeginGUI;
    MonoMethod* guiUtilityEndGUI;
    MonoMethod* guiCallWindowDelegate;
    MonoMethod* terrainCullAllTerrains;
    MonoMethod* terrainCullAllTerrainsShadowCaster;
    MonoClass* detailPrototype;
    MonoClass* treePrototype;
    MonoClass* treeInstance;
    MonoClass* splatPrototype;
    MonoClass* animationEvent;
    MonoClass* assetBundleRequest;
    MonoClass* asyncOperation;
    MonoClass* cacheIndex;
    MonoClass* cachedFile;
    MonoClass* imageEffectOpaque;
    MonoClass* imageEffectTransformsToLDR;
    MonoMethod* eventInternalMakeMasterEventCurrent;
    MonoMethod* sendMouseEventsDoSendMouseEvents;
    MonoClass* gradient;
    MonoClass* gradientColorKey;
    MonoClass* gradientAlphaKey;
    MonoClass* animatorStateInfo;
    MonoClass* animatorTransitionInfo;
    MonoClass* animationInfo;
    MonoClass* floatSingleArray;        // System.Single[]
    MonoClass* gameCenterPlatform;      // MirelEngine.SocialPlatforms.GameCenter, any image
    MonoClass* gcScoreData;
    MonoClass* gcAchievementData;
    MonoClass* gcAchievementDescriptionData;
    MonoClass* gcUserProfileData;
};

class MonoManager;

// Every entry as the lookup sees it; tests walk this to check each entry against the modules.
enum CommonScriptingEntryKind
{
    kCommonEngineClass,      // in the engine module image
    kCommonCoreClass,        // in the core library image
    kCommonAnyImageClass,    // first image that has it
    kCommonEngineMethod,     // method of an engine-module class (any parameter count)
    kCommonCoreMethod,       // method of a core-library class
    kCommonSingleArrayClass, // the one-dimensional array class of System.Single
};

struct CommonScriptingEntry
{
    CommonScriptingEntryKind kind;
    const char* nameSpace;
    const char* className;
    const char* methodName;   // methods only
    bool required;            // a missing required entry is logged
    MonoClass* CommonScriptingClasses::*classSlot;
    MonoMethod* CommonScriptingClasses::*methodSlot;
};

// The table in lookup order; count in *count.
const CommonScriptingEntry* GetCommonScriptingEntries(int* count);

// Zero-fills the table, then looks every entry up through the manager's images. Logs
// "Unable to find type MirelEngine.<name>" for a missing required class and
// "Unable to find method <method> in <class>" for a missing required method.
void FillCommonScriptingClasses(CommonScriptingClasses& classes, MonoManager& manager);
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);
