# The navigation area. Its classes take part in the class registration and the agent is a
# behaviour, so its sources are part of the scene-model library (mirel_gameobjects); the tile
# reader alone is a library of its own, for its fuzz target.
find_path(MIREL_DETOUR_INCLUDE recastnavigation/DetourNavMesh.h REQUIRED)
find_library(MIREL_DETOUR_LIBRARY Detour REQUIRED)
find_library(MIREL_DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)

mirel_add_library(mirel_navmesh_tiles
  SOURCES ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMeshTileReader.cpp
  DEPS)
target_include_directories(mirel_navmesh_tiles PUBLIC ${MIREL_DETOUR_INCLUDE})
target_link_libraries(mirel_navmesh_tiles PUBLIC ${MIREL_DETOUR_LIBRARY})

target_sources(mirel_gameobjects PRIVATE
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/HeightMeshQuery.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMesh.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMeshAgent.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMeshLayers.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMeshManager.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/NavMeshSettings.cpp)
target_link_libraries(mirel_gameobjects PUBLIC mirel_navmesh_tiles ${MIREL_DETOUR_CROWD_LIBRARY} ${MIREL_DETOUR_LIBRARY})
