#pragma once
// What the report service's files share: the category reads and the text
// lookups of the printed fields.
#include <QString>
#include <QStringList>

class TQMemTable;

namespace ReportRows
{
inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

inline const QString kReport = QStringLiteral("asReport");

// The text between the two markers; empty when the start is absent.
QString extractTextBetween(const QString &source, const QString &begin, const QString &end);
// The category row of a code ("id,name,order_id,tablenum" as asked).
bool readCategory(const QString &code, const QString &fields, TQMemTable &category);
// The fields the report form marks for translation.
QStringList markedFields(const TQMemTable &table);
// Marked text fields pass through the text lookup, as the list copies do.
void translateMarked(TQMemTable &table, const QStringList &fields);
} // namespace ReportRows
