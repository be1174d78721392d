/*
 * Loads the timetable tables for one request and writes the chosen objects' blocks through a
 * workbook object that the caller owns. Load must come before Run, which reads the loaded tables
 * and the request kept with them. Run checks its input, builds one frame and one cell lookup for
 * all items, then fills sheets by mode and hands each finished workbook to save(). Error,
 * WriteFailed and WrittenFiles describe the latest run, since Run clears them first.
 */
#include "timetable/export/BatchExporter.h"

#include "core/remote/RemoteApi.h"
#include "core/settings/SettingRow.h"
#include "core/settings/Settings.h"
#include "core/xls/XLShelper.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"
#include "timetable/export/BatchExportBlock.h"
#include "timetable/export/BatchExportNames.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace
{
// Worksheet names are cut at 30 characters by the workbook object.
constexpr int kSheetNameLength = 30;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}
} // namespace

// A key field that is neither teacher_id nor place_id gets the class title.
QString BatchExportKindTitle(const QString &keyField)
{
    if (keyField == QLatin1String("teacher_id"))
        return QStringLiteral("教师课程表");
    if (keyField == QLatin1String("place_id"))
        return QStringLiteral("场地课程表");
    return QStringLiteral("班级课程表");
}

QString BatchExportFolderKey(const QString &keyField)
{
    return QStringLiteral("asbatchexport%1").arg(keyField);
}

QString StoredBatchExportFolder(const QString &keyField)
{
    return TSettings::GetStr(BatchExportFolderKey(keyField));
}

bool StoreBatchExportFolder(TRemoteApi &api, const QString &keyField, const QString &folder)
{
    const QString key = BatchExportFolderKey(keyField);
    api.ResetRequest();
    AddSettingRow(api, key, folder);
    QString msg;
    // Memory is changed last, so a failed command (a result of 0 or less) leaves the folder known
    // to this session as it was.
    if (api.Execute(msg, true, true, false) <= 0)
        return false;
    TSettings::SetStr(key, folder);
    return true;
}

QString CheckBatchExportStart(const QString &folder, int tickedCount)
{
    const QString path = folder.trimmed();
    QString text;
    // An empty path collects both folder texts in one message; the missing choice is named only
    // when the folder passes.
    if (path.isEmpty())
        text += QStringLiteral("请选择要导出的目录路径");
    if (path.isEmpty() || !QFileInfo(path).isDir())
        text += QStringLiteral("目录不存在,请重新选择要导出目录");
    if (text.isEmpty() && tickedCount <= 0)
        text = QStringLiteral("请至少勾选一个导出对象");
    return text;
}

bool TBatchExportData::Load(TRemoteApi &api, const TBatchExportRequest &request)
{
    Request = request;
    TSettings::Load();
    for (TQMemTable *t : {&Objects, &Weekdays, &Periods, &SchoolMarks, &ClassMarks, &Lessons})
        t->Close();
    if (LoadTimetableData(api, Weekdays, Periods, Objects, SchoolMarks, ClassMarks, Lessons, request.Filter,
                          request.KeyField))
        return true;
    Objects.Close();
    return false;
}

int TBatchExportData::ObjectId(int row) const
{
    return Objects.RowValue(row, Objects.FieldIndex(QStringLiteral("id"))).toInt();
}

QString TBatchExportData::ObjectName(int row) const
{
    const int complete = Objects.FieldIndex(QStringLiteral("complete_name"));
    // Only classes use complete_name, and only when the loaded objects have that column; otherwise
    // name is taken.
    if (Request.KeyField == QLatin1String("class_id") && complete >= 0)
        return Objects.RowValue(row, complete).toString();
    return Objects.RowValue(row, Objects.FieldIndex(QStringLiteral("name"))).toString();
}

bool TBatchExporter::save(const QString &folder, const QString &name)
{
    // Checked again for each file, as the folder can vanish while a batch runs.
    if (!QFileInfo(folder).isDir()) {
        Error = QStringLiteral("目录不存在,请重新选择要导出目录");
        return false;
    }
    m_book.FixedFileMode = false;
    m_book.Folder = folder;
    // A failed write ends the batch with one message: a full disk would
    // fail every file after it too.
    m_book.QuietWriteErrors = true;
    const bool saved = m_book.SaveToFile(name);
    m_book.QuietWriteErrors = false;
    // A failure with a SaveError text sets WriteFailed and puts the number of files already
    // written into Error. Without that text Error stays as it was, and Run decides whether to go
    // on.
    if (!saved) {
        if (!m_book.SaveError().isEmpty()) {
            WriteFailed = true;
            Error = QStringLiteral("%1，批量导出已停止（已导出%2个文件）")
                        .arg(m_book.SaveError())
                        .arg(WrittenFiles.size());
        }
        return false;
    }
    WrittenFiles << m_book.SavedFileName();
    return true;
}

bool TBatchExporter::Run(TBatchExportMode mode, const QString &folderText,
                         const QVector<TBatchExportItem> &items)
{
    Error.clear();
    WriteFailed = false;
    WrittenFiles.clear();
    // Trimmed before cleaning, so " D:/out/ " becomes "D:/out"; an empty text stays empty and is
    // refused by the check below.
    const QString folder = QDir::cleanPath(folderText.trimmed());
    Error = CheckBatchExportStart(folder, int(items.size()));
    if (!Error.isEmpty())
        return false;
    // Without at least one weekday and one period there is no grid to fill, so the run ends before
    // the workbook is touched.
    if (!m_data.Weekdays.Active() || !m_data.Periods.Active() || m_data.Weekdays.RecordCount() == 0 ||
        m_data.Periods.RecordCount() == 0) {
        Error = QStringLiteral("没有星期或节次数据");
        return false;
    }

    const TBatchExportRequest &request = m_data.Request;
    TBatchBlockFrame frame = ReadBatchBlockFrame(m_data.Weekdays, m_data.Periods,
                                                 TSettings::GetStr(QStringLiteral("ascoursegrid")),
                                                 TSettings::GetStr(QStringLiteral("astermname")));
    frame.Date = QDate::currentDate().toString(QStringLiteral("yyyy.MM"));
    frame.Show = request.Show;
    frame.ShowTimes = request.ShowTimes;
    frame.AllLessonsInSlot = request.AllLessonsInSlot;
    // The index begins with the key field, so one object's lessons stand together, ordered by
    // period and then by weekly_id.
    if (m_data.Lessons.Active())
        m_data.Lessons.SetIndexFieldNames(request.KeyField + QStringLiteral(";section_period_id;weekly_id"));
    const TTimetableCells cells(m_data.SchoolMarks, m_data.ClassMarks, m_data.Lessons, request.KeyField);
    const QString kind = BatchExportKindTitle(request.KeyField);

    // The frame and cells made above are shared by reference; between the modes only the target
    // sheet and its first row differ.
    auto blockOf = [&](const TBatchExportItem &item, TTimetableSheet &sheet, int firstRow) {
        AddBatchExportBlock(sheet, firstRow, frame, cells, item.Id, item.Name);
    };

    switch (mode) {
    case TBatchExportMode::MultiFile: {
        m_book.OpenAfterSaving = false;
        TExportNameSet files;
        for (const TBatchExportItem &item : items) {
            const QString name = files.Claim(item.Name);
            TTimetableSheet sheet;
            blockOf(item, sheet, 1);
            m_book.ClearWorkbook();
            // This name needs no number: the workbook was just cleared and holds one sheet, while
            // the file name was claimed against the others of the run.
            m_book.AddSheet(SafeExportName(item.Name, kSheetNameLength, true));
            WriteTimetableSheetCells(sheet, m_book);
            // A file that fails for another reason is skipped and the loop goes on. A missing
            // folder or WriteFailed ends the run, and the files written before stay.
            if (!save(folder, name) && !QFileInfo(folder).isDir()) {
                Error = QStringLiteral("目录不存在,请重新选择要导出目录");
                return false;
            }
            if (WriteFailed)
                return false;
        }
        if (OpenFolder)
            OpenFolder(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return true;
    }
    case TBatchExportMode::SingleFileSheets: {
        m_book.OpenAfterSaving = true;
        m_book.ClearWorkbook();
        // These sheets share one workbook, so their names are claimed, with the number counted in
        // the 30 characters.
        TExportNameSet sheets(kSheetNameLength, true);
        for (const TBatchExportItem &item : items) {
            TTimetableSheet sheet;
            blockOf(item, sheet, 1);
            m_book.AddSheet(sheets.Claim(item.Name));
            WriteTimetableSheetCells(sheet, m_book);
        }
        return save(folder, SafeExportName(kind + today()));
    }
    case TBatchExportMode::MergedSheet: {
        m_book.OpenAfterSaving = true;
        m_book.ClearWorkbook();
        m_book.AddSheet(kind);
        TTimetableSheet sheet;
        sheet.BeginUpdate();
        const int height = frame.BlockHeight();
        // Each timetable prints on a page of its own.
        sheet.SetBlockRows(height);
        // The row follows the position in the whole list, not among the ticked items: with blocks
        // of 12 rows, position 3 starts at row 25 even when positions 1 and 2 are not ticked.
        for (const TBatchExportItem &item : items)
            blockOf(item, sheet, (item.Position - 1) * height + 1);
        sheet.EndUpdate();
        WriteTimetableSheetCells(sheet, m_book);
        return save(folder, SafeExportName(kind + today()));
    }
    }
    return false;
}
