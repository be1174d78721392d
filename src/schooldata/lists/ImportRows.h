#pragma once
// What the school-data imports share: the cells of an imported row by field
// name, the text of a skipped row, ids reserved for new records before
// anything points at them, and running the finished command document.
#include "coursedata/TableRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TRemoteApi;
struct TImportOutcome;

// Cells of an imported row by field name (missing columns read empty).
class TImportRows
{
public:
    explicit TImportRows(const TQMemTable &t) : m_rows(t) {}
    int Count() const { return m_rows.Count(); }
    // Trimmed of spaces and control characters; a name column's (IsNameColumn)
    // cleaned as names are stored (CleanName).
    QString Text(int row, const char *field) const;
    // Empty when the cell is blank, not a number or beyond an int.
    std::optional<int> Int(int row, const char *field) const;
    // The row's name ("name"); when blank, the row is listed in skipped as
    // "<what>为空，已跳过" and the answer is empty.
    QString Name(int row, const char *what, QStringList &skipped) const;

private:
    int col(const char *field) const;
    TTableRows m_rows;
    mutable QHash<QString, int> m_cols;
};

// "第N行：text" for the row of that index.
QString ImportRowText(int row, const QString &text);

// count ids of model for new records; refused (msg) when one of them is an
// id the project holds already (stored): the insert would write nothing.
bool ReserveImportIds(TRemoteApi &api, const QString &model, int count, const QSet<int> &stored,
                      QList<int> &ids, QString &msg);

// Runs the import's document. When rows were read (anyRow) but none changes
// anything, the import succeeded without a write; without any row the data
// layer tells that nothing was written. A failed write counts nothing.
void ExecuteImport(TRemoteApi &api, bool anyRow, TImportOutcome &out);
