/*
 * Answers a report's questions from the attached table at each call and keeps no copy of the rows.
 * Without an active table there are 0 rows, so Value gives an invalid QVariant, as for an unknown
 * field.
 */
#include "reports/service/MemTableReportSource.h"

#include "core/data/QMemTable.h"

int TMemTableReportSource::RowCount() const
{
    return m_table && m_table->Active() ? m_table->RecordCount() : 0;
}

bool TMemTableReportSource::HasField(const QString &field) const
{
    return m_table && m_table->FieldIndex(field) >= 0;
}

QVariant TMemTableReportSource::Value(int row, const QString &field) const
{
    if (!m_table || row < 0 || row >= RowCount())
        return {};
    const int index = m_table->FieldIndex(field);
    return index < 0 ? QVariant() : m_table->RowValue(row, index);
}

void TMemTableReportSource::SetTable(TQMemTable *table)
{
    m_table = table;
}

TQMemTable *TMemTableReportSource::Table() const
{
    return m_table;
}
