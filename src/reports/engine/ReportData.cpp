/*
 * Answers field values by row and name from rows held in memory, using a name-to-column index, and
 * finds sources by a linear search in list order.
 */
#include "reports/engine/ReportData.h"

TReportTableSource::TReportTableSource(const QString &name, const QStringList &fields)
    : m_name(name), m_fields(fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i], i);
}

QVariant TReportTableSource::Value(int row, const QString &field) const
{
    const int col = m_index.value(field, -1);
    if (row < 0 || row >= m_rows.size() || col < 0)
        return {};
    // A row shorter than the field list gives an invalid variant here.
    return m_rows[row].value(col);
}

void TReportTableSource::AppendRow(const QVariantList &values)
{
    m_rows.append(values);
}

const TReportDataSource *TReportData::Source(const QString &name) const
{
    for (const TReportDataSource *s : Sources)
        if (s && s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}
