/*
 * Keeps the index of the chosen interface language in the local configuration database and
 * registers its read and write functions with the language texts. A read that finds no row, or no
 * lang_index column, returns false and leaves index as it was.
 */
#include "core/service/LanguageStore.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangText.h"

namespace
{

const QString kConfig = QStringLiteral("asConfig");

bool readIndex(int &index)
{
    TQMemTable table;
    QString msg;
    if (!LocalOpenSQL(table, QStringLiteral("select lang_index from langinfo  limit 1  "), msg, kConfig))
        return false;
    if (!table.Active() || table.RecordCount() == 0)
        return false;
    table.First();
    const TField *f = table.FindField(QStringLiteral("lang_index"));
    if (!f)
        return false;
    index = f->AsInteger();
    return true;
}

bool writeIndex(int index)
{
    QString msg;
    int id = 0;
    QString sql;
    // The condition 1=1 accepts any row; its id then limits the update to that one.
    if (LocalGetFirstRow(QStringLiteral("langinfo"), QStringLiteral("1=1"), msg, id, kConfig))
        sql = QStringLiteral("update langinfo set lang_index=%1 where  id=%2;").arg(index).arg(id);
    else
        sql = QStringLiteral("insert into langinfo(lang_index) values(%1);").arg(index);
    return LocalExecSQLList({sql}, msg, kConfig);
}

} // namespace

void InstallLanguageStore()
{
    SetLanguageStore({readIndex, writeIndex});
}
