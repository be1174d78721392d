// The services over a real school's project file (a copy).
#include "CourseDataFixture.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/OrphanCleanup.h"
#include "coursedata/SchoolTrees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

// Runs the tree loaders and the rebuild of plan row names on a copy of a sample school file and
// checks them against row counts read straight from the tables. openSample puts the copy in place
// of the project the fixture opened, so it has to come before the first count or load. When the
// file is absent it returns false and the test is skipped.
class SampleSchoolTest : public CourseDataFixture
{
protected:
    bool openSample(const char *name)
    {
        // The sample schools lie beside the source tree.
        const QString source = QDir(QStringLiteral(CS_TESTS_DIR "/../../shared/sample-schools/"))
                                   .absoluteFilePath(QLatin1String(name));
        if (!QFile::exists(source))
            return false;
        const QString copy = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QFile::copy(source, copy));
        // QFile::copy carries the permissions over, so a write-protected sample would give a copy
        // that the name rebuild could not write to.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        dc->CloseProjectDatabase(1);
        QString msg;
        EXPECT_TRUE(dc->OpenProjectDatabase(copy, 1, msg)) << msg.toStdString();
        return true;
    }
};

TEST_F(SampleSchoolTest, TreesAndNamesOfALargeSchool)
{
    if (!openSample("pbs.qvx"))
        GTEST_SKIP() << "sample school not available";
    const int classes = count(QStringLiteral("school_class"));
    const int rows = count(QStringLiteral("course_class_hours"));
    TQMemTable tree;
    int first = 0;
    ASSERT_TRUE(LoadClassTree(*api, tree, first));
    // A class gets a node when both its grade and its department exist. The tree's rows less the
    // root, the department nodes and the grade nodes must equal that number.
    EXPECT_EQ(count(QStringLiteral("school_class"),
                    QStringLiteral("grade_id in (select id from school_grade where "
                                   "dept_id in (select id from school_department))")),
              tree.RecordCount() - 1 - count(QStringLiteral("school_department")) -
                  count(QStringLiteral("school_grade")));
    ASSERT_TRUE(LoadClassHoursTree(*api, tree, first, QStringLiteral(" 1=1 ")));
    EXPECT_GT(first, 1000);
    EXPECT_GT(classes, 0);

    // Every plan row gets its display name once; a second run changes nothing.
    const int written = RebuildClassHoursNames(*api);
    EXPECT_GE(written, 1);
    EXPECT_LE(written, rows);
    EXPECT_EQ(RebuildClassHoursNames(*api), 0);
    EXPECT_EQ(count(QStringLiteral("course_class_hours"), QStringLiteral("name=''")), 0);
    // The false result goes with an unchanged row count below: no plan row was removed.
    EXPECT_FALSE(DeleteIncompleteClassHours(*api, nullptr, false));
    EXPECT_EQ(count(QStringLiteral("course_class_hours")), rows);
}

} // namespace
