#pragma once
// The order in which the program's code may include itself: the src/
// libraries, each with the libraries it may include, and the floors of
// core/ and engine/, where a folder includes only folders on floors below
// its own.
#include <filesystem>
#include <string>
#include <vector>

namespace IncludeFloors
{

// One include line of a file under src/: both as paths below src/.
struct TInclude {
    std::string file;   // "core/db/CustomDB.cpp"
    std::string target; // "core/data/QMemTable.h"
};

// The library a path below src/ belongs to ("core", "core_ui", "engine_job",
// "shell", ...); empty when the path names no library.
std::string LibraryOf(const std::string &path);
// The core/ folder of a path below src/ ("db" for "core/db/X.h", "" for a
// file directly in core/); "-" when the path is not in core/.
std::string CoreFolderOf(const std::string &path);
// The floor of a core/ folder (0 at the bottom), -1 when it has none.
int CoreFloor(const std::string &folder);
// The same for the engine's folders ("search" for "engine/search/X.h");
// "-" for job/ and ui/, which are libraries of their own.
std::string EngineFolderOf(const std::string &path);
int EngineFloor(const std::string &folder);

// Every library and core/ folder the rules name.
std::vector<std::string> Libraries();
std::vector<std::string> CoreFolders();
std::vector<std::string> EngineFolders();

// What is wrong with the includes: one line for each that runs up or
// sideways, or leaves a library for one it may not include.
std::vector<std::string> Violations(const std::vector<TInclude> &includes);

// The include lines of every .h and .cpp file below srcDir that name a path
// of src/ (includes of the file's own folder, of Qt and of generated files
// are left out).
std::vector<TInclude> ReadIncludes(const std::filesystem::path &srcDir);

} // namespace IncludeFloors
