/*
 * Checks include lines against two kinds of rule: which library may use which, and which folder of
 * core/ or engine/ stands above another. ReadIncludes gathers pairs of paths from the disk, and
 * Violations places both ends of each pair and words a complaint where a rule is broken. The rules
 * are held in the constant tables, and the functions only look them up. In the floor tables the
 * order of the rows is itself the rule, since a row's index is its floor number. Moving a row
 * therefore changes what is allowed.
 */
#include "IncludeFloors.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace IncludeFloors
{
namespace
{

// core/, bottom first; folders on one floor do not include each other. ""
// is core/ itself (AppPaths).
const std::vector<std::vector<std::string>> kCoreFloors = {
    {""},
    {"startup", "task", "util", "desktop"},
    {"api", "notice"},
    {"data"},
    {"db"},
    {"lang"},
    {"model", "gridmodel", "audit"},
    {"net"},
    {"parser"},
    {"service", "client"},
    {"remote"},
    {"settings"},
    {"xls"},
    {"ui"},
};

// engine/ (the search library without job/ and ui/), bottom first.
const std::vector<std::vector<std::string>> kEngineFloors = {
    {"base"}, {"rules"}, {"timetable", "sample"}, {"search"}, {"builder"},
};

// The libraries whose folders stand on floors.
const std::map<std::string, const std::vector<std::vector<std::string>> *> kFloored = {
    {"core", &kCoreFloors},
    {"engine", &kEngineFloors},
};

// Each library with those it may include directly (and so, through them,
// everything they may include).
const std::map<std::string, std::vector<std::string>> kLibraries = {
    {"core", {}},
    {"core_ui", {"core"}},
    {"engine", {}},
    {"coursedata", {"core"}},
    {"engine_job", {"engine", "coursedata", "core"}},
    {"engine_ui", {"engine_job", "core_ui"}},
    {"controls", {"core_ui"}},
    {"shell", {"core_ui", "controls", "coursedata", "engine_ui"}},
    {"grids", {"shell", "engine_job"}},
    {"schooldata", {"grids"}},
    {"rules", {"schooldata"}},
    {"timetable", {"rules", "schooldata", "grids", "shell", "coursedata", "engine_ui"}},
    {"reports", {"timetable"}},
    {"xlsread", {"core"}},
    {"app", {"reports"}},
};

// "core/db/X.h" gives three parts and an empty path gives none. Only '/' separates, so paths must
// come in that form.
std::vector<std::string> parts(const std::string &path)
{
    std::vector<std::string> out;
    std::stringstream in(path);
    std::string p;
    while (std::getline(in, p, '/'))
        out.push_back(p);
    return out;
}

// Follows the direct links of kLibraries until nothing new turns up. For "shell" that adds core,
// engine_job and engine to its four direct entries. The returned reference stays valid, because a
// std::map does not move its entries when others are added.
const std::set<std::string> &reachable(const std::string &library)
{
    static std::map<std::string, std::set<std::string>> memo;
    auto it = memo.find(library);
    if (it != memo.end())
        return it->second;
    std::set<std::string> all;
    std::vector<std::string> todo = {library};
    while (!todo.empty()) {
        const std::string l = todo.back();
        todo.pop_back();
        const auto deps = kLibraries.find(l);
        // A name without an entry adds nothing, so an unknown library reaches an empty set.
        if (deps == kLibraries.end())
            continue;
        // insert reports whether the name was new, and only new names are queued. Each library is
        // thus expanded once, and even a circle in the table would come to an end.
        for (const std::string &d : deps->second)
            if (all.insert(d).second)
                todo.push_back(d);
    }
    return memo.emplace(library, std::move(all)).first->second;
}

// The empty folder name stands for the library's own top folder and is printed as "core/", without
// a doubled slash.
std::string folderName(const std::string &library, const std::string &folder)
{
    return folder.empty() ? library + "/" : library + "/" + folder + "/";
}

// The result is the row's index, so a smaller number is nearer the bottom. A folder in no row
// gives -1.
int floorIn(const std::vector<std::vector<std::string>> &floors, const std::string &folder)
{
    for (std::size_t i = 0; i < floors.size(); ++i)
        if (std::find(floors[i].begin(), floors[i].end(), folder) != floors[i].end())
            return int(i);
    return -1;
}

} // namespace

std::string LibraryOf(const std::string &path)
{
    // At least a folder and a file name are needed: "File.h" alone belongs to no library.
    const std::vector<std::string> p = parts(path);
    if (p.size() < 2)
        return {};
    // "ui" counts as a folder only when something follows it, so "core/ui/X.h" is in core_ui,
    // while a file named "ui" directly in core/ would be in core.
    if (p[0] == "core")
        return p.size() > 2 && p[1] == "ui" ? "core_ui" : "core";
    if (p[0] == "engine" && p.size() > 2 && (p[1] == "job" || p[1] == "ui"))
        return "engine_" + p[1];
    return kLibraries.count(p[0]) ? p[0] : std::string();
}

std::string CoreFolderOf(const std::string &path)
{
    const std::vector<std::string> p = parts(path);
    // "-" and the empty string must stay distinct: the first means outside core/, the second is
    // core/ itself, which has floor 0.
    if (p.size() < 2 || p[0] != "core")
        return "-";
    return p.size() == 2 ? std::string() : p[1];
}

int CoreFloor(const std::string &folder)
{
    return floorIn(kCoreFloors, folder);
}

std::string EngineFolderOf(const std::string &path)
{
    const std::vector<std::string> p = parts(path);
    // A file directly in engine/ has two parts and also gets "-", which is on no floor.
    if (p.size() < 3 || p[0] != "engine" || p[1] == "job" || p[1] == "ui")
        return "-";
    return p[1];
}

int EngineFloor(const std::string &folder)
{
    return floorIn(kEngineFloors, folder);
}

std::vector<std::string> Libraries()
{
    std::vector<std::string> out;
    // Comes out in alphabetical order, as the map is sorted by name.
    for (const auto &entry : kLibraries)
        out.push_back(entry.first);
    return out;
}

std::vector<std::string> CoreFolders()
{
    std::vector<std::string> out;
    // Runs from the bottom floor up and includes the empty name of core/ itself.
    for (const auto &floor : kCoreFloors)
        out.insert(out.end(), floor.begin(), floor.end());
    return out;
}

std::vector<std::string> EngineFolders()
{
    std::vector<std::string> out;
    for (const auto &floor : kEngineFloors)
        out.insert(out.end(), floor.begin(), floor.end());
    return out;
}

// An include gets at most one complaint, since the first broken rule ends its check. The order is
// unknown path, then library, then floor.
std::vector<std::string> Violations(const std::vector<TInclude> &includes)
{
    std::vector<std::string> out;
    for (const TInclude &inc : includes) {
        const std::string from = LibraryOf(inc.file);
        const std::string to = LibraryOf(inc.target);
        const std::string where = inc.file + " includes " + inc.target + ": ";
        if (from.empty() || to.empty()) {
            out.push_back(where + "a path of no known library");
            continue;
        }
        // The library's own name is compared first because reachable does not list a library as
        // reaching itself.
        if (from != to && !reachable(from).count(to)) {
            out.push_back(where + "library " + from + " may not include " + to);
            continue;
        }
        const auto floors = kFloored.find(from);
        // Floors are compared only within one library. Across libraries, the check above has
        // already decided.
        if (from != to || floors == kFloored.end())
            continue;
        // Anything but core is taken for engine here, so a third entry in kFloored would need its
        // own folder function.
        const bool core = from == "core";
        const std::string a = core ? CoreFolderOf(inc.file) : EngineFolderOf(inc.file);
        const std::string b = core ? CoreFolderOf(inc.target) : EngineFolderOf(inc.target);
        // Files of one folder may include each other, and this must come before the floor test,
        // which would report them as sharing a floor.
        if (a == b)
            continue;
        // Only a strictly lower target passes. From core/db/ (4) to core/data/ (3) is fine, to
        // core/lang/ (5) runs up, and core/model/ to core/gridmodel/ (both 6) runs sideways.
        const int fa = floorIn(*floors->second, a);
        const int fb = floorIn(*floors->second, b);
        if (fa < 0 || fb < 0)
            out.push_back(where + "a " + from + " folder on no floor");
        else if (fb >= fa)
            out.push_back(where + folderName(from, a) + (fb == fa ? " and " : " stands below ") +
                          folderName(from, b) + (fb == fa ? " share a floor" : ""));
    }
    return out;
}

std::vector<TInclude> ReadIncludes(const std::filesystem::path &srcDir)
{
    namespace fs = std::filesystem;
    // Tied to the start of the line, with blanks allowed around the '#'. Includes in angle
    // brackets and those behind a "//" do not match.
    static const std::regex line(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<TInclude> out;
    for (const auto &entry : fs::recursive_directory_iterator(srcDir)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        // generic_string writes '/' on every platform, which parts relies on.
        const std::string file = fs::relative(entry.path(), srcDir).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (!std::regex_search(text, m, line))
                continue;
            const std::string target = m[1].str();
            // The file's own folder (relative includes), or not a path of src/.
            if (fs::exists(entry.path().parent_path() / target) || !fs::exists(srcDir / target))
                continue;
            out.push_back({file, target});
        }
    }
    // A directory walk has no fixed order, so sorting keeps the list, and the complaints made from
    // it, the same from run to run.
    std::sort(out.begin(), out.end(), [](const TInclude &x, const TInclude &y) {
        return std::tie(x.file, x.target) < std::tie(y.file, y.target);
    });
    return out;
}

} // namespace IncludeFloors
