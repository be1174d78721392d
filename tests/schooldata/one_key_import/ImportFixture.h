#pragma once
// A fresh project of the school 第一中学 for the one-key import, with the
// message windows answered by the test (MessageFixture), and the plan
// workbooks the import reads.
#include "core/settings/Settings.h"
#include "core/xls/XLShelper.h"
#include "schooldata/plan/OneKeyImport.h"
#include "support/MessageFixture.h"

#include <QList>

class ImportFixture : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        TSettings::SetStr(QStringLiteral("asschoolname"), QString::fromUtf8("第一中学"));
    }
    // The steps before the workbook is read, as a user takes them: the
    // school settings confirmed, `workbook` chosen; no class hours are
    // collected from a server.
    void chooseWorkbook(const QString &workbook)
    {
        importer.Hooks.ShowSchoolSettings = [] { return true; };
        importer.Hooks.ChooseWorkbook = [workbook] { return workbook; };
        importer.Hooks.CollectClassHours = [](TRemoteApi &, QStringList &) { return false; };
    }
    // The first columns of the plan layout, as its header row names them.
    static QStringList planHeader()
    {
        QStringList out;
        for (const char *name :
             {"学部", "年级", "班级", "班主任", "课程名称", "任课教师", "教研组", "周课时"})
            out << QString::fromUtf8(name);
        return out;
    }
    // A workbook of one sheet 授权计划: the header row, then the rows.
    static bool writePlanXlsx(const QString &file, const QStringList &header, const QList<QStringList> &rows)
    {
        TXLShelper book;
        book.ClearWorkbook();
        book.AddSheet(QString::fromUtf8("授权计划"));
        for (int c = 0; c < header.size(); ++c)
            book.SetCellValue(0, c, header.at(c), 0); // 0-based
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                book.SetCellValue(r + 1, c, rows.at(r).at(c), 0);
        book.FixedFileMode = true;
        book.FixedFileName = file;
        return book.SaveToFile();
    }

    TOneKeyImport importer;
};
