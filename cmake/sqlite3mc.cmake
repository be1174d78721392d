# SQLite3 Multiple Ciphers, built from the cached amalgamation that
# scripts/fetch-sqlite3mc.sh puts in SQLITE3MC_DIR.
set(SQLITE3MC_DIR "$ENV{HOME}/.cache/courseschedule/sqlite3mc-12.11.1" CACHE PATH
    "folder holding sqlite3.c and sqlite3.h of SQLite3 Multiple Ciphers")
if(NOT EXISTS "${SQLITE3MC_DIR}/sqlite3.c")
    message(FATAL_ERROR "sqlite3.c not found in ${SQLITE3MC_DIR}: run scripts/fetch-sqlite3mc.sh")
endif()
add_library(sqlite3mc STATIC "${SQLITE3MC_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${SQLITE3MC_DIR}")
# The week gate records what a transaction changed with a session and reads
# the file as it stood before by applying the inverse changeset; public, so
# that sqlite3.h declares the session API to our code.
target_compile_definitions(sqlite3mc PUBLIC SQLITE_ENABLE_SESSION SQLITE_ENABLE_PREUPDATE_HOOK)
# Temporary files are not encrypted, so they stay in memory (TEMP_STORE=2).
# SQLite keeps to a heap limit only while it counts its memory (MEMSTATUS=1):
# the SQL window bounds its statements with it.
target_compile_definitions(sqlite3mc PRIVATE SQLITE_THREADSAFE=1 SQLITE_TEMP_STORE=2
    SQLITE_DEFAULT_MEMSTATUS=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
    SQLITE_OMIT_SHARED_CACHE SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_MATH_FUNCTIONS HAVE_USLEEP=1)
target_compile_options(sqlite3mc PRIVATE -O2 -w)
set_target_properties(sqlite3mc PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 11)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
