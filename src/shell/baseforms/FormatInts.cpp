/*
 * Fills "%d" texts from a list of numbers and brings a table's fields in line with those of
 * another.
 */
#include "shell/baseforms/FormatInts.h"

#include "core/data/QMemTable.h"

QString FormatInts(const QString &format, const QList<int> &values)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size() &&
            format.at(i + 1) == QLatin1Char('d')) {
            // A "%d" without a value left vanishes from the text: "%d/%d" with only 5 gives "5/".
            if (next < values.size())
                out += QString::number(values.at(next));
            ++next;
            ++i;
        } else {
            out += format.at(i);
        }
    }
    return out;
}

void MatchStructure(const TQMemTable &source, TQMemTable &target)
{
    const QList<TFieldDef> want = source.FieldDefs();
    const QList<TFieldDef> have = target.FieldDefs();
    // Fields are compared by position, name and type, so a changed order also rebuilds the target.
    bool same = want.size() == have.size();
    for (int i = 0; same && i < want.size(); ++i)
        same = want[i].Name == have[i].Name && want[i].DataType == have[i].DataType;
    if (same) {
        if (!target.Active())
            target.Open();
        return;
    }
    target.CopyStructure(source);
    target.Open();
}
