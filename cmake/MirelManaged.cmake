# The managed modules: C# compiled with mcs, then compiled ahead of time to static objects
# (mono --aot=full,static) that are linked into the player and registered with the runtime at
# start-up. The runtime then runs in full-AOT mode and never compiles code itself.
#
# Every assembly's metadata lands in MIREL_MANAGED_DIR (the "Managed" folder of the player's
# "Data" folder); the AOT objects land in MIREL_AOT_DIR. Both are ordinary build outputs, so
# ninja redoes an AOT compilation only when its assembly (or an assembly it references) changed.
# The class libraries' objects are the same in every build on a machine: a fresh build folder
# copies them from a cache outside the build (mirel_aot_module's CACHED, tools/aot-compile.sh).

find_program(MIREL_MCS mcs REQUIRED)
find_program(MIREL_MONO mono REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO REQUIRED mono-2)

# The runtime is linked statically, as on the device: the embedding interface plus the runtime's
# internal switches that the shared library no longer exports (the unhandled-exception policy).
find_library(MIREL_MONO_STATIC_LIBRARY NAMES libmono-2.0.a libmonosgen-2.0.a REQUIRED)
add_library(mirel_mono_runtime INTERFACE)
target_include_directories(mirel_mono_runtime SYSTEM INTERFACE ${MONO_INCLUDE_DIRS})
target_link_libraries(mirel_mono_runtime INTERFACE ${MIREL_MONO_STATIC_LIBRARY} m pthread dl rt)
# The class libraries call into the runtime's native library (libmono-native.so: number
# formatting, files, the clock), which the runtime loads and which calls back into the runtime:
# the executable exports the runtime's entry points for it.
target_link_options(mirel_mono_runtime INTERFACE "LINKER:--export-dynamic-symbol=mono_*")

# Debian's class libraries (the 4.5 profile).
set(MIREL_MONO_CLASSLIB_DIR /usr/lib/mono/4.5 CACHE PATH "Folder of the class libraries mscorlib.dll and System.dll")

set(MIREL_PLAYER_DIR ${CMAKE_BINARY_DIR}/Classes)
set(MIREL_DATA_DIR ${MIREL_PLAYER_DIR}/Data)
set(MIREL_MANAGED_DIR ${MIREL_DATA_DIR}/Managed)
set(MIREL_AOT_DIR ${CMAKE_BINARY_DIR}/ManagedAot)
file(MAKE_DIRECTORY ${MIREL_MANAGED_DIR} ${MIREL_AOT_DIR})

# Every AOT object, in registration order (filled by the functions below).
set_property(GLOBAL PROPERTY MIREL_AOT_OBJECTS "")

# mirel_aot_module(<assembly name> [LIST <global property>] [CACHED] DEPENDS <files...>)
# AOT-compiles ${MIREL_MANAGED_DIR}/<name>.dll into ${MIREL_AOT_DIR}/<name>.o. The object records
# the identity of every assembly its code references, so DEPENDS must name those assemblies too:
# a stale object is refused by the runtime.
# The object is added to the global property LIST (default MIREL_AOT_OBJECTS: the player's set).
# CACHED: the assembly and DEPENDS are the same files in every build on this machine (the
# runtime's class libraries), so the object comes from the machine's cache of AOT objects, keyed on
# their contents, the runtime and the assembler (tools/aot-compile.sh). Our own modules are
# compiled afresh by mcs in every build, each with a new identity: they are never cached.
function(mirel_aot_module name)
  cmake_parse_arguments(ARG "CACHED" "LIST" "DEPENDS" ${ARGN})
  if(NOT ARG_LIST)
    set(ARG_LIST MIREL_AOT_OBJECTS)
  endif()
  set(dll ${MIREL_MANAGED_DIR}/${name}.dll)
  set(obj ${MIREL_AOT_DIR}/${name}.o)
  set(cached "")
  if(ARG_CACHED)
    set(cached --cached ${ARG_DEPENDS})
  endif()
  add_custom_command(
    OUTPUT ${obj}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/aot-compile.sh ${MIREL_MANAGED_DIR} ${dll} ${obj} ${cached}
    DEPENDS ${dll} ${ARG_DEPENDS} ${CMAKE_SOURCE_DIR}/tools/aot-compile.sh
    COMMENT "AOT-compiling ${name}.dll"
    VERBATIM)
  # A target in the defining folder makes the rule exist; consumers elsewhere depend on it.
  string(REPLACE "." "_" target_name "mirel_aot_${name}")
  add_custom_target(${target_name} DEPENDS ${obj} ${dll})
  set_property(GLOBAL APPEND PROPERTY ${ARG_LIST} ${obj})
endfunction()

# mirel_class_library(<assembly name> [DEPENDS <assembly names...>])
# Copies a class library into the managed folder and AOT-compiles it.
function(mirel_class_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${MIREL_MANAGED_DIR}/${name}.dll
    COMMAND ${CMAKE_COMMAND} -E copy ${MIREL_MONO_CLASSLIB_DIR}/${name}.dll ${MIREL_MANAGED_DIR}/${name}.dll
    DEPENDS ${MIREL_MONO_CLASSLIB_DIR}/${name}.dll
    VERBATIM)
  set(deps "")
  foreach(dep ${ARG_DEPENDS})
    list(APPEND deps ${MIREL_MANAGED_DIR}/${dep}.dll)
  endforeach()
  mirel_aot_module(${name} LIST ${ARG_LIST} CACHED DEPENDS ${deps})
endfunction()

# mirel_managed_assembly(<assembly name> SOURCES <files...> [REFERENCES <assembly names...>] [LIST <property>])
# Compiles C# sources into ${MIREL_MANAGED_DIR}/<name>.dll and AOT-compiles it. REFERENCES are
# assemblies of the managed folder (class libraries or other modules of ours).
function(mirel_managed_assembly name)
  cmake_parse_arguments(ARG "UNSAFE" "LIST" "SOURCES;REFERENCES" ${ARGN})
  # UNSAFE: the module may use pointers (its hot loops over byte arrays).
  set(unsafe "")
  if(ARG_UNSAFE)
    set(unsafe -unsafe+)
  endif()
  if(NOT ARG_LIST)
    set(ARG_LIST MIREL_AOT_OBJECTS)
  endif()
  set(dll ${MIREL_MANAGED_DIR}/${name}.dll)
  set(refs "")
  set(deps ${MIREL_MANAGED_DIR}/mscorlib.dll)
  foreach(ref ${ARG_REFERENCES})
    list(APPEND refs -r:${MIREL_MANAGED_DIR}/${ref}.dll)
    list(APPEND deps ${MIREL_MANAGED_DIR}/${ref}.dll)
  endforeach()
  add_custom_command(
    OUTPUT ${dll}
    COMMAND ${MIREL_MCS} -nologo -target:library -optimize+ -warnaserror+ ${unsafe} -nostdlib
            -r:${MIREL_MANAGED_DIR}/mscorlib.dll ${refs} -out:${dll} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${deps}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Compiling ${name}.dll"
    VERBATIM)
  mirel_aot_module(${name} LIST ${ARG_LIST} DEPENDS ${deps})
endfunction()
