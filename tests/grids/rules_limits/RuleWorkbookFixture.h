#pragma once
// What the rule workbook tests share: a template project with the week type
// loaded, message windows and file dialogs recorded, workbooks written with
// TXLShelper, and the import and export dialogs driven as a user would.
#include "support/ProjectFixture.h"

#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/frmExportXLS.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class RuleWorkbookFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TSettings::Load(); // the week type of the weekday look-ups
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { texts << text; };
        SetMessageWindows(windows);
        TWorkbookDialogs dialogs;
        dialogs.SaveFileName = [this](const QString &, const QString &, const QString &) { return saveAs; };
        dialogs.OpenFile = [](const QString &) { return true; };
        dialogs.HasSpreadsheetProgram = [] { return true; };
        SetWorkbookDialogs(dialogs);
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // A workbook of one sheet, the first row the headers; cells 1-based rows.
    QString writeBook(const QString &name, const QList<QStringList> &rows)
    {
        const QString file = dir.filePath(name);
        TXLShelper x;
        x.AddSheet(QStringLiteral("Sheet1"));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                x.SetCellValue(r, c, rows[r][c], 0);
        x.FixedFileMode = true;
        x.FixedFileName = file;
        EXPECT_TRUE(x.SaveToFile()) << x.LastError().toStdString();
        return file;
    }
    // The sheet's cells, rows joined by "|" (header row included).
    static QStringList readBook(const QString &file)
    {
        TXLShelper x;
        EXPECT_TRUE(x.LoadFromFile(file));
        x.SelectSheet(1);
        QStringList out;
        for (int r = 1; r <= x.UsedRowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= x.UsedColCount(); ++c)
                cells << x.GetCellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Runs the import: the dialog loads the file (columns matched by their
    // headers) and is confirmed.
    bool importFile(const QString &file, const std::function<bool()> &run)
    {
        QTimer::singleShot(0, [file] {
            auto *dlg = qobject_cast<TfrmImportByXLS *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(dlg->LoadFile(file));
            dlg->btnok->click();
        });
        return run();
    }
    // Runs an export: every field chosen, saved as file.
    void exportTo(const QString &file, const std::function<void()> &run)
    {
        saveAs = file;
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<TfrmExportXLS *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->AddAll();
            dlg->btnok->click();
        });
        run();
    }

    QStringList column(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        QStringList out;
        for (const auto &row : r.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList boxes, texts;
    QString saveAs;
};
