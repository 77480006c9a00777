# A build optimised with a profile of the engine at work ("pgo" preset): an instrumented copy of
# the engine and the benchmarks is built in instrumented/, runs the training games and benchmarks of
# profile-training.cmake, and the profile it leaves in profile/ steers the compilation of this build
# (which branches are taken, which calls are hot enough to inline). The profile is made afresh
# whenever the instrumented programs change, and every object of this build is compiled again after
# it, so a profile never outlives the sources it was taken from.
#
# The instrumented build is this project again, compiled by the same clang, with
# VELMORANT_PROFILE_GENERATE naming the folder its programs write their counts to; the training
# merges them into one profile, which names each function as the sources do, so that both builds
# find the same functions in it.

if(VELMORANT_PROFILE_GENERATE)
    add_compile_options(-fprofile-generate=${VELMORANT_PROFILE_GENERATE})
    add_link_options(-fprofile-generate=${VELMORANT_PROFILE_GENERATE})
    return()
endif()

if(NOT VELMORANT_PGO)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The profile-guided build needs clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()
string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(LLVM_PROFDATA NAMES llvm-profdata-${clang_major} llvm-profdata REQUIRED)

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
            -DLLVM_PROFDATA=${LLVM_PROFDATA}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/training -DDATA_DIR=${CMAKE_SOURCE_DIR}/tests/data
            -P ${CMAKE_CURRENT_LIST_DIR}/profile-training.cmake
    DEPENDS ${instrumented_files} ${CMAKE_CURRENT_LIST_DIR}/profile-training.cmake
    COMMENT "Training the instrumented engine for the profile"
    USES_TERMINAL VERBATIM)
add_custom_target(profile DEPENDS ${VELMORANT_PROFILE_STAMP})

# Sources the training never ran (the developers' tools, the tests) have no counts, and the main
# functions of the programs it did not run differ from those of the programs it ran; the compiler's
# notes on both are expected.
add_compile_options(-fprofile-use=${VELMORANT_PROFILE_DIR}/merged.profdata -Wno-profile-instr-unprofiled
                    -Wno-profile-instr-out-of-date -Wno-backend-plugin)

# Called once every target is defined: each object is compiled after the training, and again
# whenever the training has run again.
function(velmorant_compile_after_profile directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            # Sources named relative to their target's folder: taken as they stand, the property
            # would go to a file of that name in this folder instead.
            get_target_property(target_dir ${target} SOURCE_DIR)
            get_target_property(named ${target} SOURCES)
            set(sources)
            foreach(source ${named})
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir})
                list(APPEND sources ${source})
            endforeach()
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                        PROPERTIES OBJECT_DEPENDS ${VELMORANT_PROFILE_STAMP})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        velmorant_compile_after_profile(${subdirectory})
    endforeach()
endfunction()
