#pragma once
// The saved column assignments of imports (xlsformatinfo, xlsmatchinfo)
// and the saved field selections of exports (exportformatinfo,
// exportselectedinfo) in config.db. Each answers false with msg on failure;
// changes run in one transaction.
#include <QList>
#include <QString>
#include <QStringList>

struct TSavedFormat {
    int id = 0;
    QString name;
    int columnCount = 0; // imports: sheet columns when saved
};

namespace ImportFormatStore
{
bool List(const QString &formatType, QList<TSavedFormat> &out, QString &msg);
// The chosen item index per sheet column, in column order.
bool Matches(int formatId, QList<int> &matchPos, QString &msg);
// Replaces the format of the same list and name, or adds one; id: its id.
bool Save(const QString &formatType, const QString &name, const QList<int> &matchPos, int &id, QString &msg);
bool Delete(int formatId, QString &msg);
} // namespace ImportFormatStore

namespace ExportSelectionStore
{
bool List(const QString &formatType, QList<TSavedFormat> &out, QString &msg);
bool Fields(int formatId, QStringList &fieldNames, QString &msg);
// Replaces the selection of the same list and name, or adds one.
bool Save(const QString &formatType, const QString &name, const QStringList &fieldNames, int &id,
          QString &msg);
bool Delete(int formatId, QString &msg);
} // namespace ExportSelectionStore
