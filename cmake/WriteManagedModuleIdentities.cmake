# cmake -DFOLDER=<managed folder> -DMODULES=<name,name,...> -DOUTPUT=<file.cpp> -P WriteManagedModuleIdentities.cmake
# Writes the table of the managed modules' identities (file name, size, MD5 digest) that the
# player checks its managed folder against before the runtime starts
# (Runtime/Mono/ManagedModuleIdentity.h). The file is rewritten only when its text changes.
string(REPLACE "," ";" modules "${MODULES}")
set(rows "")
foreach(module ${modules})
  set(dll "${FOLDER}/${module}.dll")
  file(SIZE "${dll}" size)
  file(MD5 "${dll}" digest)
  string(TOLOWER "${digest}" digest)
  string(APPEND rows "    {\"${module}.dll\", ${size}u, \"${digest}\"},\n")
endforeach()
set(text "// Written by cmake/WriteManagedModuleIdentities.cmake from the build's managed modules.
#include \"Runtime/Mono/ManagedModuleIdentity.h\"

extern const ManagedModuleIdentity kManagedModuleIdentities[];
extern const unsigned kManagedModuleIdentityCount;

const ManagedModuleIdentity kManagedModuleIdentities[] = {
${rows}};
const unsigned kManagedModuleIdentityCount = sizeof(kManagedModuleIdentities) / sizeof(kManagedModuleIdentities[0]);
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
