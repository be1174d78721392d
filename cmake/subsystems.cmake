# Drops the names of our own libraries that have no sources yet, so a folder
# can be linked before its first file lands.
function(cs_existing out)
    set(_r)
    foreach(_l ${ARGN})
        if(TARGET ${_l} OR _l MATCHES "::")
            list(APPEND _r ${_l})
        endif()
    endforeach()
    set(${out} ${_r} PARENT_SCOPE)
endfunction()

# The warnings of our own code (src/ and tests/); CS_WERROR makes them
# errors, as CI builds.
function(cs_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(CS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Every subsystem library, highest first, for the program, tests and benches.
set(CS_ALL_LIBRARIES app_views reports timetable rules schooldata grids shell controls coursedata engine_ui engine_job engine core_ui core)

# One static library per subsystem folder, sources globbed (with subfolders)
# so that a new file needs no edit here; CONFIGURE_DEPENDS re-globs on every
# build. Subfolders named in EXCLUDE form libraries of their own.
#   cs_add_library(name dir [EXCLUDE sub...] DEPS lib...)
function(cs_add_library name dir)
    cmake_parse_arguments(A "" "" "EXCLUDE;DEPS" ${ARGN})
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    foreach(_ex ${A_EXCLUDE})
        list(FILTER _src EXCLUDE REGEX "/${dir}/${_ex}/")
    endforeach()
    if(NOT _src)
        return()
    endif()
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    cs_existing(_deps ${A_DEPS})
    target_link_libraries(${name} PUBLIC ${_deps})
    cs_warnings(${name})
endfunction()

# Every folder under tests/ that holds .cpp files is one test program,
# test_<folder path with '_'>, registered with CTest.
function(cs_add_tests name dir)
    file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    if(NOT _src)
        return()
    endif()
    add_executable(${name} ${_src})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${dir}")
    cs_existing(_deps ${ARGN})
    target_link_libraries(${name} PRIVATE ${_deps} GTest::gtest GTest::gmock)
    cs_warnings(${name})
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
