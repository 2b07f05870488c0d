#pragma once
// The scripting side of the native-to-script message queue (SendMessageQueue.h): the conversion
// of a message's parameter into a managed object and the delivery to the scripts of a game
// object. Compiled into the scripting runtime, which installs it when it starts. Main thread.
#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;
struct SendMessageParam;

// A boxed int (2), a boxed float (3), a string (4; empty for none) or an object array whose
// elements are converted in turn (5); null for any other type. Arrays nested deeper than ten
// levels give null at the eleventh. The object is valid only during the calling native call.
MonoObject* SendMessageParamToScriptObject(const SendMessageParam& parameter);

// SendMessageToGameObject with the converted parameter.
bool SendMessageParamToScripts(GameObject& gameObject, const char* methodName, const SendMessageParam& parameter);

// Installs SendMessageParamToScripts as the queue's delivery (null: removes it).
void InstallSendMessageToScripts(bool install);
