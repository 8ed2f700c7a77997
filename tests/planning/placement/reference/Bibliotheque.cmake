# The naive reference of the placement engine: a small library shared by the
# tests and the benchmark, which compare the engine with it. Included by
# whichever of the two is configured first.
set(vr_reference ${CMAKE_SOURCE_DIR}/tests/planning/placement)
add_library(placement_reference STATIC ${vr_reference}/reference/ReferencePlacement.cpp
            ${vr_reference}/reference/ReferenceEvaluation.cpp ${vr_reference}/reference/ReferenceSites.cpp
            ${vr_reference}/reference/GenerateurEntrees.cpp ${vr_reference}/reference/GenerateurBase.cpp)
target_include_directories(placement_reference PUBLIC ${vr_reference})
target_link_libraries(placement_reference PUBLIC planning_entities)
