#pragma once
// An in-memory table as a report data source: its visible rows in their
// current order, under the name the templates use.
#include "reports/engine/ReportData.h"

#include <QPointer>
#include <QStringList>

class TQMemTable;

class TMemTableReportSource : public TReportDataSource
{
public:
    TMemTableReportSource() = default;
    QString Name() const override { return m_name; }
    int RowCount() const override;
    bool HasField(const QString &field) const override;
    QVariant Value(int row, const QString &field) const override;

    void SetName(const QString &name) { m_name = name; }
    // The table read (not owned); nullptr detaches it.
    void SetTable(TQMemTable *table);
    TQMemTable *Table() const;
    // "field=caption" lines offered to the designer.
    void SetAliases(const QStringList &aliases) { m_aliases = aliases; }
    const QStringList &Aliases() const { return m_aliases; }

private:
    QString m_name;
    QPointer<TQMemTable> m_table;
    QStringList m_aliases;
};
