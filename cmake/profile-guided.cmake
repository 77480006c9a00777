# A build optimised with a profile of the engine at work ("pgo" preset): an instrumented copy of
# the engine and the benchmarks is built in instrumented/, runs the training games and benchmarks of
# profile-training.cmake, and the profile it leaves in profile/ steers the compilation of this build
# (which branches are taken, which calls are hot enough to inline). The profile is made afresh
# whenever the instrumented programs change, and every object of this build is compiled again after
# it, so a profile never outlives the sources it was taken from.
#
# The instrumented build is this project again, with VELMORANT_PROFILE_GENERATE naming the folder
# its programs write their counts to. Both builds name the counts by each object's path below their
# own build folder, so that the files one writes are the files the other reads.

# The compiler names some functions of its own (a file's static initialisation, clones) from a
# random seed, and the profile finds functions by those names; each object's path below the build
# folder, the same in both builds, seeds them instead.
if(VELMORANT_PROFILE_GENERATE OR VELMORANT_PGO)
    string(REPLACE "-o <OBJECT>" "-frandom-seed=<OBJECT> -o <OBJECT>" CMAKE_CXX_COMPILE_OBJECT
                   "${CMAKE_CXX_COMPILE_OBJECT}")
endif()

if(VELMORANT_PROFILE_GENERATE)
    add_compile_options(-fprofile-generate=${VELMORANT_PROFILE_GENERATE}
                        -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    add_link_options(-fprofile-generate=${VELMORANT_PROFILE_GENERATE})
    return()
endif()

if(NOT VELMORANT_PGO)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "The profile-guided build needs g++, not ${CMAKE_CXX_COMPILER_ID}")
endif()

include(ExternalProject)

set(VELMORANT_PROFILE_DIR ${CMAKE_BINARY_DIR}/profile)
set(instrumented_dir ${CMAKE_BINARY_DIR}/instrumented)
set(instrumented_programs velmorant search perft)
list(TRANSFORM instrumented_programs PREPEND ${instrumented_dir}/ OUTPUT_VARIABLE instrumented_files)

ExternalProject_Add(instrumented
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${instrumented_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
               -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${CMAKE_INTERPROCEDURAL_OPTIMIZATION}
               -DVELMORANT_TESTS=OFF
               -DVELMORANT_PROFILE_GENERATE=${VELMORANT_PROFILE_DIR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${instrumented_programs}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${instrumented_files}
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

set(VELMORANT_PROFILE_STAMP ${VELMORANT_PROFILE_DIR}/trained)
add_custom_command(OUTPUT ${VELMORANT_PROFILE_STAMP}
    COMMAND ${CMAKE_COMMAND} -DPROFILE_DIR=${VELMORANT_PROFILE_DIR} -DPROGRAMS=${instrumented_dir}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/training -DDATA_DIR=${CMAKE_SOURCE_DIR}/tests/data
            -P ${CMAKE_CURRENT_LIST_DIR}/profile-training.cmake
    DEPENDS ${instrumented_files} ${CMAKE_CURRENT_LIST_DIR}/profile-training.cmake
    COMMENT "Training the instrumented engine for the profile"
    USES_TERMINAL VERBATIM)
add_custom_target(profile DEPENDS ${VELMORANT_PROFILE_STAMP})

# Functions the training never reached (the threads' hand-over, the clock, the developers' tools)
# keep the ordinary optimisation instead of being compiled for size; sources it never ran have no
# counts at all. Functions stay in the order of the sources: the order in which the training first
# called them depends on how the engine's input and search threads happened to interleave, and
# would make each build differ from the last.
add_compile_options(-fprofile-use=${VELMORANT_PROFILE_DIR} -fprofile-partial-training
                    -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile
                    -fno-profile-reorder-functions)

# Called once every target is defined: each object is compiled after the training, and again
# whenever the training has run again.
function(velmorant_compile_after_profile directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            get_target_property(sources ${target} SOURCES)
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                        PROPERTIES OBJECT_DEPENDS ${VELMORANT_PROFILE_STAMP})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        velmorant_compile_after_profile(${subdirectory})
    endforeach()
endfunction()
