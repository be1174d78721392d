// The one-key import of a real workbook into a project on a full disk: one
// box in the program's words, nothing of SQLite's, nothing written.
#include "ImportFixture.h"
#include "support/FullDisk.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Compares the plan tables before and after an import by one digest instead of by row counts, so a
// changed cell is noticed as well as an added row.
struct OneKeyImportFullDisk : ImportFixture {
    QByteArray planDigest()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        // Rows are read in id order so that equal contents give equal digests. Each value is
        // followed by a 0x1f byte, which keeps "ab","c" apart from "a","bc".
        for (const char *t :
             {"course_teacher_group", "course_teacher", "school_department", "school_grade", "school_class",
              "course_course", "course_place", "course_class_hours", "course_class_hours_line"}) {
            TSqlRows r;
            QString msg;
            EXPECT_TRUE(con().QueryRows(S("select * from %1 order by id").arg(QLatin1String(t)), r, &msg));
            for (const QVariantList &row : r.Rows)
                for (const QVariant &v : row)
                    h.addData(v.toString().toUtf8() + '\x1f');
        }
        return h.result();
    }
};

} // namespace

TEST_F(OneKeyImportFullDisk, AFullDiskIsSaidOnceInChineseAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(S("计划.xlsx"));
    QList<QStringList> rows;
    for (int r = 1; r <= 40; ++r)
        rows << QStringList{S("初中"),   S("初一"), S("%1班").arg(r), S(""), S("语文"), S("张老师%1").arg(r),
                            S("语文组"), S("5")};
    ASSERT_TRUE(writePlanXlsx(file, planHeader(), rows));
    // Comes after the workbook is written, so only the project's database meets the small disk.
    TDatabaseOnSmallDisk disk(con());
    if (!disk.Ready())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    disk.Fill();
    // Taken once the disk is full, so that the import is the only thing between the two digests.
    const QByteArray before = planDigest();

    chooseWorkbook(file);
    EXPECT_EQ(importer.Run(), TOneKeyImport::Abort);
    EXPECT_EQ(shown, QStringList{S("导入失败，数据未导入：磁盘空间不足")});
    EXPECT_EQ(planDigest(), before);
}
