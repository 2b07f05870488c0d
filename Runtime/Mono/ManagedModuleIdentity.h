#pragma once
// The managed modules a player may load: the files its compiled code was made from.
//
// Each module's code is compiled ahead of time and linked into the player; the runtime, in
// AOT-only mode, ends the process when the module file it loads is not the one that code was
// made from (another build, or a damaged file). The build records each module's size and MD5
// digest, and the player checks the files against them before the runtime starts, so that a
// wrong module is refused with a message instead. The digest guards against accidents, not
// against an attacker: whoever can replace the file can replace the player.
#include <cstdint>
#include <span>
#include <string>

struct ManagedModuleIdentity
{
    const char* fileName;   // in the managed folder, e.g. "MirelEngine.dll"; a literal, not owned
    uint64_t size;          // bytes
    const char* md5;        // 32 lower-case hexadecimal digits
};

// Registers the modules whose compiled code is linked into this program (a table the build
// writes; the identities must outlive the process's use of them). Main thread, before
// CheckManagedModuleFiles.
void RegisterManagedModuleIdentities(std::span<const ManagedModuleIdentity> identities);

// Why the file at path is not the module of identity: "it does not exist", "it is a folder, not
// a file", "it is empty", "it could not be read", "it has N bytes where the module this player
// was built with has M", "its contents differ from the module this player was built with";
// empty when it is that module.
std::string CheckManagedModuleFile(const std::string& path, const ManagedModuleIdentity& identity);

// The most threads CheckManagedModuleFiles digests on unless told fewer.
constexpr unsigned kManagedModuleCheckThreads = 4;

// Checks the file of every registered module in folder, digesting on up to maxThreads threads
// (the calling one among them). Each refused module is logged once with its path and the cause;
// false when any was refused. True when nothing is registered, and when the folder does not
// exist (the runtime's start then says what it misses).
bool CheckManagedModuleFiles(const std::string& folder, unsigned maxThreads = kManagedModuleCheckThreads);
