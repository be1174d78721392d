#pragma once
// Names as the project stores them. A name typed or imported may carry
// characters nobody sees: zero-width joiners and spaces, direction marks, a
// byte-order mark, a bell, blanks of other widths at its ends. Stored as
// they come, two look-alike names become two records that every list shows
// as one. Every road that writes a name cleans it here, and every lookup by
// name finds a name stored before the cleaning by its cleaned form.
#include <QHash>
#include <QString>
#include <QStringView>

// The name without format characters (zero-width joiner and space,
// direction marks, byte-order mark, …) and control characters (bell, tab,
// line breaks, …), and without blanks of any width (no-break space,
// ideographic space, …) at either end.
QString CleanName(const QString &text);

// Whether a column holds a name: "name" or one ending in "_name"
// (complete_name, short_name, course_all_name, …).
bool IsNameColumn(const QString &column);

// The user's text when a name had characters but none is left once cleaned.
QString InvisibleNameText(const QString &what);

// Records found by name, under a parent (a grade's classes; -1 for none). A
// name finds the record stored under exactly that name first, else the first
// record whose name is equal once both are cleaned: a name stored with
// invisible characters before names were cleaned is still found, and an
// imported look-alike finds the record it looks like. The first record
// inserted under a name wins.
class TNameIndex
{
public:
    void Insert(const QString &name, int value, int parent = -1);
    int Value(const QString &name, int missing = -1, int parent = -1) const;
    bool Contains(const QString &name, int parent = -1) const { return Value(name, -1, parent) != -1; }
    void Clear();

private:
    static QString key(int parent, const QString &name);
    QHash<QString, int> m_exact, m_clean;
};
