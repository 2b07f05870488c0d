#pragma once
// What the internal calls of the immediate-mode GUI share.
//
//   GetGUIStateForScripts()           the global GUI state; made on first use when a script asks
//                                     before the GUI's event manager started (the manager then
//                                     adopts it)
//   ScriptGUIContentToTemp(content)   the managed GUIContent as the one temporary native content
//   GetGUIPassExitCount()             how often managed code left a GUI pass
//
// Main thread only, like the GUI.
#include "Runtime/ExportGenerated/ManagedFieldTable.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

class GUIState;
struct GUIContent;

GUIState& GetGUIStateForScripts();

// Fills the single temporary native content from a managed GUIContent (fields m_Text, m_Image,
// m_Tooltip): text and tooltip borrow the script strings, the image is the instance ID of the
// live texture behind the wrapper (0 for none or a destroyed one). Valid until the next
// conversion and only during the calling internal call (the strings are borrowed), so a call
// uses it at once without calling managed code in between. A null content raises
// NullReferenceException before anything changes.
const GUIContent& ScriptGUIContentToTemp(MonoObject* content);

// How often managed code has left a GUI pass through GUIUtility.Internal_ExitGUI since start-up
// (the end of every EndGUI, and an OnGUI call ended by the exit exception). Nothing else happens
// natively when a pass is left; the count shows that it was.
int GetGUIPassExitCount();
