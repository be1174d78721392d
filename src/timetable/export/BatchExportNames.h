#pragma once
// File and worksheet names made from object names: a name never leaves the
// export folder and a repeated name gets "(2)", "(3)", ... instead of
// replacing the earlier file or worksheet.
#include <QSet>
#include <QString>

// Path separators, wildcard and quote characters and control characters
// become "_", leading dots go, at most maxLength characters; an empty
// result is "未命名". forSheet also replaces "[" and "]".
QString SafeExportName(const QString &name, int maxLength = 100, bool forSheet = false);

// The names handed out in one run.
class TExportNameSet
{
public:
    explicit TExportNameSet(int maxLength = 100, bool forSheet = false)
        : m_maxLength(maxLength), m_forSheet(forSheet)
    {
    }
    // The safe form of name, numbered when it was handed out before.
    QString Claim(const QString &name);

private:
    int m_maxLength;
    bool m_forSheet;
    QSet<QString> m_used; // lower case: file systems and workbooks may ignore case
};
