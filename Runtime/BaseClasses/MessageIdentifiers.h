/*
 * Holds the table of engine messages as one macro and turns it into extern declarations.
 * MIREL_ENGINE_MESSAGES applies whatever macro it is given to each row, so names, options and
 * parameter kinds stay in one place and the same rows can be expanded in another way. The
 * expansion here keeps just the name; the objects themselves need a definition in one source file.
 * The order of the rows has no bearing on the message numbers, and the count at the end is a
 * literal that has to change together with the rows.
 */
#pragma once
// The engine's messages. X(name, options, parameter class, script parameter type); each row
// defines the MessageIdentifier k<name>. The 46 ordinary messages are numbered 0-45 in
// byte-wise name order ("ForceRecreateCollider" 0 ... "ShiftLightmapIndex" 45); the one
// notification, "OnDestroyedComponent", is number 0 of the notification list.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

// Numbers follow the sorted names, so a new row can move others: a name that sorts between
// SetLightmapIndex (44) and ShiftLightmapIndex (45) would take 45 and push ShiftLightmapIndex to
// 46. Each row but the last ends in a backslash. A // comment cannot go between rows, because
// lines are joined before comments are removed and the rest of the table would vanish into it. A
// script parameter type is given only in rows whose parameter is an int.
#define MIREL_ENGINE_MESSAGES(X) \
    X(OnTriggerEnter, MessageIdentifier::kSendToScripts, ClassID(Collider), nullptr) \
    X(OnTriggerExit, MessageIdentifier::kSendToScripts, ClassID(Collider), nullptr) \
    X(OnTriggerStay, MessageIdentifier::kSendToScripts, ClassID(Collider), nullptr) \
    X(OnCollisionEnter, MessageIdentifier::kSendToScripts, kCollisionMessageParameter, nullptr) \
    X(OnCollisionExit, MessageIdentifier::kSendToScripts, kCollisionMessageParameter, nullptr) \
    X(OnCollisionStay, MessageIdentifier::kSendToScripts, kCollisionMessageParameter, nullptr) \
    X(OnJointBreak, MessageIdentifier::kSendToScripts, kFloatMessageParameter, nullptr) \
    X(OnTransformChanged, MessageIdentifier::kNoOptions, kIntMessageParameter, nullptr) \
    X(OnParticleCollision, MessageIdentifier::kSendToScripts, ClassID(GameObject), nullptr) \
    X(OnDidModifyMeshValidity, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidModifyMeshDelete, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidModifyMeshBounds, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidModifyMesh, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnLayersChanged, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDestroyedComponent, MessageIdentifier::kUseNotificationManager, kNoMessageParameter, nullptr) \
    X(OnDidAddComponent, MessageIdentifier::kNoOptions, ClassID(Component), nullptr) \
    X(OnBecameVisible, MessageIdentifier::kSendToScripts, kNoMessageParameter, nullptr) \
    X(OnBecameInvisible, MessageIdentifier::kSendToScripts, kNoMessageParameter, nullptr) \
    X(OnWillRenderObject, MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kNoMessageParameter, nullptr) \
    X(OnPreCull, MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kNoMessageParameter, nullptr) \
    X(OnPostRender, MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kNoMessageParameter, nullptr) \
    X(OnPreRender, MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kNoMessageParameter, nullptr) \
    X(OnControllerColliderHit, MessageIdentifier::kSendToScripts, kScriptObjectMessageParameter, nullptr) \
    X(OnAnimatorMove, MessageIdentifier::kSendToScripts, kNoMessageParameter, nullptr) \
    X(OnAnimatorMoveBuiltin, MessageIdentifier::kNoOptions, kAnimatorMoveMessageParameter, nullptr) \
    X(OnAnimatorIK, MessageIdentifier::kSendToScripts, kIntMessageParameter, nullptr) \
    X(ForceRecreateCollider, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(ShiftLightmapIndex, MessageIdentifier::kSendToScripts, kIntMessageParameter, nullptr) \
    X(OnServerInitialized, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkPlayer") \
    X(OnPlayerConnected, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkPlayer") \
    X(OnConnectedToServer, MessageIdentifier::kSendToScripts, kNoMessageParameter, nullptr) \
    X(OnPlayerDisconnected, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkPlayer") \
    X(OnDisconnectedFromServer, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkDisconnection") \
    X(OnFailedToConnect, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkConnectionError") \
    X(OnFailedToConnectToMasterServer, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkConnectionError") \
    X(OnDisconnectedFromMasterServer, MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkDisconnection") \
    X(OnMasterServerEvent, MessageIdentifier::kSendToScripts, kIntMessageParameter, "MasterServerEvent") \
    X(OnLevelWasLoaded, MessageIdentifier::kSendToScripts, kIntMessageParameter, nullptr) \
    X(OnApplicationPause, MessageIdentifier::kSendToScripts, kBoolMessageParameter, nullptr) \
    X(OnApplicationFocus, MessageIdentifier::kSendToScripts, kBoolMessageParameter, nullptr) \
    X(OnApplicationQuit, MessageIdentifier::kSendToScripts, kNoMessageParameter, nullptr) \
    X(OnTerrainChanged, MessageIdentifier::kSendToScripts, kIntMessageParameter, "TerrainChangedFlags") \
    X(SetLightmapIndex, MessageIdentifier::kSendToScripts, kIntMessageParameter, nullptr) \
    X(OnDidModifyAnimatorController, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidModifyMotion, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidModifyAnimationClipDelete, MessageIdentifier::kNoOptions, kNoMessageParameter, nullptr) \
    X(OnDidVelocityChange, MessageIdentifier::kDontSendToDisabled, kVelocityMessageParameter, nullptr)

// Accepts four arguments because X is called with four, but uses only Name. The ## joins it to k,
// so the first row becomes extern MessageIdentifier kOnTriggerEnter; the semicolon sits in this
// macro since the rows have none.
#define MIREL_DECLARE_MESSAGE(Name, Options, ParameterClass, ScriptParameterType) extern MessageIdentifier k##Name;
// Expands to 47 declarations: 46 ordinary messages plus kOnDestroyedComponent, the one row with
// kUseNotificationManager. kEngineMessageCount repeats that total by hand.
MIREL_ENGINE_MESSAGES(MIREL_DECLARE_MESSAGE)
#undef MIREL_DECLARE_MESSAGE

// Number of engine messages (ordinary and notification).
constexpr int kEngineMessageCount = 47;
