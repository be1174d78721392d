#pragma once
// The small scheduled school with its message windows and save dialogs
// recorded, and helpers to read a result table by its rows.
#include "timetable/TimetableFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"

#include <QStringList>

#include <ostream>

// GoogleTest finds this by the argument's type, so it stands in the global namespace beside
// QString and makes failures print readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class StatsFixture : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { texts << text; };
        SetMessageWindows(windows);
        TWorkbookDialogs dialogs;
        // Reads saveAs at the time of the call, so a test may set it after SetUp.
        dialogs.SaveFileName = [this](const QString &, const QString &proposed, const QString &) {
            proposedNames << proposed;
            return saveAs;
        };
        dialogs.OpenFile = [](const QString &) { return true; };
        dialogs.HasSpreadsheetProgram = [] { return true; };
        SetWorkbookDialogs(dialogs);
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
        TimetableFixture::TearDown();
    }

    // The row whose field equals value (-1 when none).
    static int rowOf(const TQMemTable &t, const char *field, const QVariant &value)
    {
        const int f = t.FieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < t.RecordCount(); ++r)
            if (t.RowValue(r, f) == value || t.RowValue(r, f).toString() == value.toString())
                return r;
        return -1;
    }
    // A row of -1, as rowOf gives for no match, or an unknown field yields an invalid value, so
    // the two calls can be nested without a check between them.
    static QVariant at(const TQMemTable &t, int row, const QString &field)
    {
        const int f = t.FieldIndex(field);
        return row < 0 || f < 0 ? QVariant() : t.RowValue(row, f);
    }
    static QVariant at(const TQMemTable &t, int row, const char *field)
    {
        return at(t, row, QString::fromLatin1(field));
    }
    static QStringList column(const TQMemTable &t, const char *field)
    {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << at(t, r, field).toString();
        return out;
    }

    QStringList boxes, texts, proposedNames;
    QString saveAs;
};
