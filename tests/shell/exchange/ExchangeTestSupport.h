#pragma once
// Fixtures of the exchange tests: a program root with its side databases,
// the program's message box and file dialogs answered by the test, and
// workbooks written into a temporary folder (xlsx by libxlsxwriter, ods as
// a zip of hand-written XML, csv as bytes).
#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "core/xls/WorkbookHooks.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <functional>
#include <memory>

namespace exchange_test
{

using TRows = QList<QStringList>;

// Writes rows of texts; a text that reads as a number is written as a number.
inline bool WriteXlsx(const QString &path, const TRows &rows, const QString &sheet = QStringLiteral("Sheet1"))
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.toUtf8().constData());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString &t = rows.at(r).at(c);
            if (t.isEmpty())
                continue;
            bool number = false;
            const double v = t.toDouble(&number);
            if (number)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

using TParts = QList<QPair<QString, QByteArray>>;

inline bool WriteZip(const QString &path, const TParts &parts)
{
    const QByteArray file = QFile::encodeName(path);
    zipFile z = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              name == QLatin1String("mimetype") ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
}

// An ods package whose body is the given table elements.
inline bool WriteOds(const QString &path, const QByteArray &tables)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet>" +
        tables + "</office:spreadsheet></office:body></office:document-content>";
    return WriteZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                           {QStringLiteral("content.xml"), content}});
}

// One ods row of string cells.
inline QByteArray OdsRow(const QStringList &cells, int repeat = 1)
{
    QByteArray row =
        repeat > 1 ? "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(repeat) + "\">"
                   : QByteArray("<table:table-row>");
    for (const QString &c : cells)
        row += c.isEmpty() ? QByteArray("<table:table-cell/>")
                           : "<table:table-cell office:value-type=\"string\"><text:p>" + c.toUtf8() +
                                 "</text:p></table:table-cell>";
    return row + "</table:table-row>";
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A program root of its own with the side databases open, every message
// box recorded and answered with `answer`, file dialogs answered by the test.
class ExchangeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([this](const QString &t) { messages << t; });
        dc = std::make_unique<TDBControl>();
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            messages << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { messages << text; };
        SetMessageWindows(windows);
        TWorkbookDialogs dialogs;
        dialogs.SaveFileName = [this](const QString &, const QString &proposed, const QString &) {
            proposedNames << proposed;
            return saveAnswer.isEmpty() ? QString() : dir.filePath(saveAnswer);
        };
        dialogs.OpenFileName = [this](const QString &, const QString &, const QString &) {
            return openAnswer;
        };
        dialogs.OpenFile = [this](const QString &name) {
            opened << name;
            return true;
        };
        dialogs.HasSpreadsheetProgram = []() { return true; };
        SetWorkbookDialogs(dialogs);
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
        dc.reset();
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<TDBControl> dc;
    QStringList messages;
    int answer = ID::OK;
    QString saveAnswer; // file name in dir the save dialog answers; empty: cancelled
    QString openAnswer; // full path the open dialog answers
    QStringList proposedNames;
    QStringList opened;
};

} // namespace exchange_test
