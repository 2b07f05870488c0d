#pragma once
// The game's test programs: the managed runtime started as the player starts it, with the game's
// probe module "GameTestScripts" (namespace GameTests) added, and calls into the game's module
// (GameScripts) and the probes, with what they raised described.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Adds GameTestScripts (once) and starts the runtime; every game test calls it first.
void EnsureGameTestRuntime();

// Every static of the game's module back at the value it has when the game starts
// (Game.Foundation.GameStatics), for a fixture to call before each test, so that no test sees
// what an earlier one left and the cases pass in any order. The host level's fixture instead
// restarts its host (HostProbe.Restart), which runs the start hook in between.
void ResetGameStatics();

MonoClass* GameClass(const char* nameSpace, const char* name);   // of GameScripts
MonoClass* ProbeClass(const char* name);                          // GameTests.<name>

// A static method by name and parameter count; `raised` gets "<Class>: <message>" of what it
// raised ("" for nothing).
MonoObject* CallStatic(MonoClass* klass, const char* method, std::vector<void*> arguments, std::string* raised = nullptr);
int32_t CallInt(MonoClass* klass, const char* method, std::vector<void*> arguments);

int32_t UnboxInt(MonoObject* value);
std::vector<int32_t> IntArray(MonoObject* array);
std::vector<float> FloatArray(MonoObject* array);
std::vector<int8_t> SByteArray(MonoObject* array);
std::vector<std::string> StringArray(MonoObject* array);

MonoArray* NewByteArray(const std::vector<uint8_t>& bytes);
MonoArray* NewSByteArray(const std::vector<int8_t>& bytes);
MonoString* NewString(const std::string& text);
MonoArray* NewStringArray(const std::vector<std::string>& texts);
