#pragma once
// Forward declarations of the managed runtime's handle types, spelled as the runtime's own
// headers spell them, so that engine headers can name them without including the runtime.
//
// Pointers to managed objects (MonoObject and its kin) are valid only during the call that
// received them: the collector may move objects. Keep a GC handle to hold one longer.

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoImage MonoImage;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoType MonoType;
typedef struct MonoVTable MonoVTable;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct _MonoThread MonoThread;

typedef unsigned int ScriptingGCHandle;   // 0 = no handle
