/*
 * Tests the include rules in three ways: on the real source tree, on single made-up paths and
 * pairs, and on a small tree written to the temporary folder. The real tree is read with
 * ReadIncludes and judged with Violations, so one upward include anywhere in it fails the run. A
 * separate test compares the folders on disk with the rule tables, which means that a new folder
 * must be entered there too. The made-up cases need no files, because placing and judging a path
 * works on its text alone.
 */
#include "IncludeFloors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace IncludeFloors;

namespace
{

// CS_SOURCE_DIR has to be defined by the build as a string. The result does not depend on the
// directory the test is started from.
std::filesystem::path srcDir()
{
    return std::filesystem::path(CS_SOURCE_DIR) / "src";
}

// Puts each complaint on its own line, so a failure shows the whole list at once.
std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

} // namespace

TEST(IncludeFloors, TheTreeIncludesNothingAboveItself)
{
    const std::vector<TInclude> includes = ReadIncludes(srcDir());
    // Guards against a reader that finds nothing and so passes.
    ASSERT_GT(includes.size(), 1000u);
    const std::vector<std::string> wrong = Violations(includes);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " includes run up:\n" << joined(wrong);
}

TEST(IncludeFloors, EveryFolderHasItsPlace)
{
    // The folder core/ui is checked here like the others. It passes because the floor table lists
    // it, although LibraryOf counts its files as a library apart.
    for (const auto &entry : std::filesystem::directory_iterator(srcDir() / "core")) {
        if (!entry.is_directory())
            continue;
        const std::string folder = entry.path().filename().string();
        // CoreFloor gives -1 for a folder missing from the table, and 0 is already a valid floor.
        EXPECT_GE(CoreFloor(folder), 0) << "core/" << folder << " stands on no floor";
    }
    for (const auto &entry : std::filesystem::directory_iterator(srcDir() / "engine")) {
        const std::string folder = entry.path().filename().string();
        // These two are left out because the engine's floor table does not hold them, so
        // EngineFloor would give -1.
        if (entry.is_directory() && folder != "job" && folder != "ui") {
            EXPECT_GE(EngineFloor(folder), 0) << "engine/" << folder << " stands on no floor";
        }
    }
    for (const auto &entry : std::filesystem::directory_iterator(srcDir())) {
        if (!entry.is_directory())
            continue;
        const std::string folder = entry.path().filename().string();
        // LibraryOf needs more than a bare folder name, so an invented file is added to it. The
        // file need not exist.
        EXPECT_FALSE(LibraryOf(folder + "/sub/File.h").empty())
            << "src/" << folder << " belongs to no library";
    }
}

TEST(IncludeFloors, PathsNameTheirLibraryAndFolder)
{
    EXPECT_EQ(LibraryOf("core/db/CustomDB.h"), "core");
    EXPECT_EQ(LibraryOf("core/ui/ShowMsgBox.h"), "core_ui");
    // Only two parts: a file directly in core/ still belongs to the library.
    EXPECT_EQ(LibraryOf("core/AppPaths.h"), "core");
    EXPECT_EQ(LibraryOf("engine/job/SchedulerQueries.h"), "engine_job");
    EXPECT_EQ(LibraryOf("engine/ui/ScheduleTask.h"), "engine_ui");
    EXPECT_EQ(LibraryOf("engine/rules/ClassInfo.h"), "engine");
    EXPECT_EQ(LibraryOf("shell/frmMain.h"), "shell");
    // the data-grid helpers of the base views live in the shell, apart from
    // the timetable-shaped grids of their own library
    EXPECT_EQ(LibraryOf("shell/datagrid/BaseDBGridEh.h"), "shell");
    EXPECT_EQ(LibraryOf("grids/base/GridPainting.h"), "grids");
    EXPECT_EQ(LibraryOf("nowhere/File.h"), "");
    EXPECT_EQ(CoreFolderOf("core/db/CustomDB.h"), "db");
    // Empty for core/ itself, against "-" below for a path outside it.
    EXPECT_EQ(CoreFolderOf("core/AppPaths.h"), "");
    EXPECT_EQ(CoreFolderOf("shell/frmMain.h"), "-");
    EXPECT_EQ(EngineFolderOf("engine/search/Fitness.h"), "search");
    EXPECT_EQ(EngineFolderOf("engine/job/AutoScheduler.h"), "-");
}

// One include each: what the check must say about it ("" for nothing).
struct Case {
    const char *file;
    const char *target;
    // A part of the expected message is enough, since the test searches for it in the complaint.
    const char *complaint;
};

// Adds nothing to its base: the Case handed over as the parameter is all that a run needs.
class IncludeCases : public ::testing::TestWithParam<Case>
{
};

// Runs once for each Case listed below, with a list of a single include, so a complaint can only
// come from that pair.
TEST_P(IncludeCases, AreJudgedByTheirFloors)
{
    const Case c = GetParam();
    const std::vector<std::string> wrong = Violations({{c.file, c.target}});
    if (std::string(c.complaint).empty()) {
        EXPECT_TRUE(wrong.empty()) << joined(wrong);
    } else {
        // Stops here unless there is exactly one complaint, as front() must not be called on an
        // empty list.
        ASSERT_EQ(wrong.size(), 1u);
        EXPECT_NE(wrong.front().find(c.complaint), std::string::npos) << wrong.front();
    }
}

// The pairs cover each outcome of Violations except the folder on no floor. For example,
// core/service/ (floor 9) may include core/parser/ (8), but not the other way round. The reports
// case passes through a chain: timetable, engine_ui, engine_job, engine.
INSTANTIATE_TEST_SUITE_P(
    Floors, IncludeCases,
    ::testing::Values(
        // core/ folders: down is fine, up and sideways are not.
        Case{"core/db/CustomDB.cpp", "core/data/QMemTable.h", ""},
        Case{"core/db/CustomDB.cpp", "core/db/UniConnection.h", ""},
        Case{"core/service/DBControl.cpp", "core/parser/MainClientParser.h", ""},
        Case{"core/util/FileUtils.cpp", "core/AppPaths.h", ""},
        Case{"core/db/CustomDB.cpp", "core/lang/LangText.h", "core/db/ stands below core/lang/"},
        Case{"core/parser/MainClientParser.cpp", "core/service/DBControl.h", "stands below core/service/"},
        Case{"core/AppPaths.cpp", "core/util/StrUtils.h", "core/ stands below core/util/"},
        Case{"core/model/SysID.cpp", "core/gridmodel/MemTableModel.h", "share a floor"},
        Case{"core/client/DBClient.cpp", "core/service/DBControl.h", "share a floor"},
        // engine/ folders likewise; job/ and ui/ are libraries above them.
        Case{"engine/search/Fitness.cpp", "engine/timetable/Individual.h", ""},
        Case{"engine/base/SlotTable.h", "engine/rules/TimeModel.h",
             "engine/base/ stands below engine/rules/"},
        Case{"engine/timetable/Individual.cpp", "engine/sample/PlantedWeek.h", "share a floor"},
        Case{"engine/job/AutoScheduler.h", "engine/builder/ScheduleWorker.h", ""},
        // Libraries: down the links, also through others; never up.
        Case{"core/ui/ShowMsgBox.cpp", "core/xls/XLWorkbook.h", ""},
        Case{"shell/frmMain.cpp", "core/db/CustomDB.h", ""},
        Case{"reports/ReportService.cpp", "engine/rules/ClassInfo.h", ""},
        Case{"core/xls/XLWorkbook.cpp", "core/ui/ShowMsgBox.h", "library core may not include core_ui"},
        Case{"engine/rules/ClassInfo.cpp", "core/data/QMemTable.h", "library engine may not include core"},
        Case{"engine/job/SchedulerQueries.cpp", "engine/ui/ScheduleTask.h", "may not include engine_ui"},
        Case{"controls/Picker.cpp", "shell/frmMain.h", "library controls may not include shell"},
        Case{"schooldata/X.cpp", "rules/Y.h", "library schooldata may not include rules"},
        Case{"core/db/CustomDB.cpp", "nowhere/X.h", "a path of no known library"}));

TEST(IncludeFloors, TheReaderKeepsOnlyPathsOfTheTree)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "include-floors-reader";
    // The folder name is fixed, so remains of an interrupted run are removed before the tree is
    // built.
    fs::remove_all(root);
    fs::create_directories(root / "core/db");
    fs::create_directories(root / "core/lang");
    // The target must really exist below the root, otherwise the reader would drop the include
    // that this test expects to find.
    std::ofstream(root / "core/lang/LangText.h") << "#pragma once\n";
    // Lies beside A.cpp, so the include of "Local.h" is matched, blanks and all, and then left out
    // as one of the file's own folder.
    std::ofstream(root / "core/db/Local.h") << "#pragma once\n";
    // Of the five lines only the first is kept. Generated.h exists nowhere in the tree, and the
    // last two do not match the pattern. The stream is a temporary, so the file is closed and
    // complete by the end of the statement.
    std::ofstream(root / "core/db/A.cpp")
        << "#include \"core/lang/LangText.h\"\n"
           "  #  include \"Local.h\"\n"
           "#include \"Generated.h\"\n"
           "#include <QString>\n"
           "// #include \"core/lang/LangText.h\" in a comment is not read\n";
    const std::vector<TInclude> found = ReadIncludes(root);
    // Cleared before the checks, so that a failing one leaves no folder behind.
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "core/db/A.cpp");
    EXPECT_EQ(found[0].target, "core/lang/LangText.h");
    // The pair found runs from core/db/ (floor 4) up to core/lang/ (5), which makes one complaint
    // and joins reader and rules in a single pass.
    EXPECT_EQ(Violations(found).size(), 1u);
}
