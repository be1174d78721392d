/*
 * Gives a test a small school, an out folder and hooks in place of windows, so an export can run
 * with nobody at the screen. SetUp installs the hooks for the whole program once the base fixture
 * is ready, and TearDown takes them out before the base goes. A test calls load for one key field,
 * passes allItems or a part of it to the exporter and then looks at outFiles and the collected
 * lists.
 */
#pragma once
// The small school with the workbook and message hooks of the batch
// export: files opened, folders opened and message texts are collected.
#include "timetable/TimetableFixture.h"

#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "timetable/export/BatchExporter.h"

#include <QDate>
#include <QDir>

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class BatchExportFixture : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        TWorkbookDialogs d;
        // The hooks hold this, so TearDown has to clear them; left in place they would write into
        // a fixture that no longer exists.
        d.OpenFile = [this](const QString &f) {
            opened << f;
            return true;
        };
        d.HasSpreadsheetProgram = [] { return true; };
        SetWorkbookDialogs(d);
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           [this](const QString &t, const QString &) { texts << t; }});
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
        TimetableFixture::TearDown();
    }
    // Every object of the key field, ticked, in list order.
    QVector<TBatchExportItem> allItems(const TBatchExportData &data)
    {
        QVector<TBatchExportItem> items;
        // The third value is the position in the full list, counted from 1; it stays with the item
        // when a test takes a part of the list.
        for (int r = 0; r < data.ObjectCount(); ++r)
            items.append({data.ObjectId(r), data.ObjectName(r), r + 1});
        return items;
    }
    void load(TBatchExportData &data, const char *keyField)
    {
        TBatchExportRequest request;
        request.KeyField = QString::fromLatin1(keyField);
        request.Show = {false, true, true, false};
        ASSERT_TRUE(data.Load(*api, request));
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    QStringList outFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static bool hasMerge(const TXLSheet *ws, int r1, int c1, int r2, int c2)
    {
        for (const TXLRange &m : ws->Merges)
            if (m.row1 == r1 && m.col1 == c1 && m.row2 == r2 && m.col2 == c2)
                return true;
        return false;
    }

    QString out;
    QStringList opened, openedFolders, messages, texts;
};
