#pragma once
// A workbook of many sheets as a school keeps its lists, one sheet a class
// (班级1, 班级2, …), each a column of teachers under the title 教师姓名:
// what the import dialog lists one tab a sheet.
#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <functional>

// `sheets` sheets; sheet s holds `teachers(s)` names 教师<s>-1, 教师<s>-2, …
// False when the workbook could not be written.
inline bool WriteManySheets(const QString &path, int sheets, const std::function<int(int)> &teachers)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    for (int s = 1; s <= sheets; ++s) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, QStringLiteral("班级%1").arg(s).toUtf8().constData());
        worksheet_write_string(ws, 0, 0, "教师姓名", nullptr);
        for (int r = 1; r <= teachers(s); ++r)
            worksheet_write_string(ws, lxw_row_t(r), 0,
                                   QStringLiteral("教师%1-%2").arg(s).arg(r).toUtf8().constData(), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}
