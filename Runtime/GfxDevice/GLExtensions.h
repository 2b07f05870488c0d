#pragma once
// GL extension queries and entry-point lookup shared by the OpenGL ES back ends.

// Whether the GL extension string contains `name` as a whole word. The string is fetched from GL
// on the first query and kept; while GL returns none, every query answers false and the next one
// asks GL again.
bool QueryGLExtension(const char* name);

// The matcher behind QueryGLExtension: `name` must start the string or follow a space, and be
// followed by a space or the end. Null or empty names, names with a space and a null string never
// match.
bool FindGLExtensionInString(const char* extensions, const char* name);

// Forgets the kept extension string so that the next query fetches it again (after the GL
// context changed, and in tests that inject extension strings).
void ResetGLExtensionString();

// A GL entry point by name: first the process's own symbols (the program and the libraries it
// links), then the context layer's lookup, which also knows extension entry points. Null when
// neither has it.
void* GetGLProcAddress(const char* name);
