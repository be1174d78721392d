// The one-key import of a real workbook into a project on a full disk: one
// box in the program's words, nothing of SQLite's, nothing written.
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/xls/XLShelper.h"
#include "schooldata/plan/OneKeyImport.h"
#include "support/FullDisk.h"
#include "support/ProjectFixture.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

struct OneKeyImportFullDisk : ProjectFixture {
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            shown << text;
            return int(ID::OK);
        };
        w.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(w);
        TSettings::SetStr(S("asschoolname"), S("第一中学"));
    }
    void TearDown() override
    {
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }
    QByteArray planDigest()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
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
    QStringList shown;
};

} // namespace

TEST_F(OneKeyImportFullDisk, AFullDiskIsSaidOnceInChineseAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(S("计划.xlsx"));
    {
        TXLShelper book;
        book.ClearWorkbook();
        book.AddSheet(S("授权计划"));
        const QStringList header{S("学部"),     S("年级"),     S("班级"),   S("班主任"),
                                 S("课程名称"), S("任课教师"), S("教研组"), S("周课时")};
        for (int c = 0; c < header.size(); ++c)
            book.SetCellValue(0, c, header.at(c), 0);
        for (int r = 1; r <= 40; ++r) {
            const QStringList cells{S("初中"),   S("初一"), S("%1班").arg(r),
                                    S(""),       S("语文"), S("张老师%1").arg(r),
                                    S("语文组"), S("5")};
            for (int c = 0; c < cells.size(); ++c)
                book.SetCellValue(r, c, cells.at(c), 0);
        }
        book.FixedFileMode = true;
        book.FixedFileName = file;
        ASSERT_TRUE(book.SaveToFile());
    }
    TDatabaseOnSmallDisk disk(con());
    if (!disk.Ready())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    disk.Fill();
    const QByteArray before = planDigest();

    TOneKeyImport import;
    import.Hooks.ChooseWorkbook = [file] { return file;
};
import.Hooks.ShowSchoolSettings = [] { return true;
}
;
import.Hooks.CollectClassHours = [](TRemoteApi &, QStringList &) { return false;
}
;
EXPECT_EQ(import.Run(), TOneKeyImport::Abort);
EXPECT_EQ(shown, QStringList{S("导入失败，数据未导入：磁盘空间不足")});
EXPECT_EQ(planDigest(), before);
}
