#include "core/lang/LangText.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangPack.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QMutex>
#include <QSet>
#include <QReadWriteLock>
#include <QTranslator>

#include <memory>

namespace {

const QString kConfig = QStringLiteral("asConfig");

QReadWriteLock &DictLock()
{
    static QReadWriteLock l;
    return l;
}
QHash<QString, QString> &Dict()
{
    static QHash<QString, QString> d;
    return d;
}

} // namespace

QString GetLangText(const QString &key)
{
    {
        QReadLocker lock(&DictLock());
        const auto it = Dict().constFind(key);
        if (it != Dict().constEnd())
            return it.value();
    }
    return TranslateByLangPack(key);
}

QString GetLangText2(const QString &key)
{
    return GetLangText(key);
}

void SetLangText(const QString &key, const QString &text)
{
    QWriteLocker lock(&DictLock());
    Dict().insert(key, text);
}

QString TranslateByLangPack(const QString &key)
{
    return TLangPack::Global().Translate(key);
}

void LoadLanguage()
{
    if (TLangPack::Global().Count() > 1)
        TLangPack::Global().SetActiveIndex(ReadLanguageIndex());
}

int ReadLanguageIndex()
{
    TQMemTable table;
    QString msg;
    if (!LocalOpenSQL(table, QStringLiteral("select lang_index from langinfo  limit 1  "), msg, kConfig))
        return 1;
    if (!table.Active() || table.RecordCount() == 0)
        return 1;
    table.First();
    const TField *f = table.FindField(QStringLiteral("lang_index"));
    return f ? f->AsInteger() : 1;
}

bool SaveLanguage()
{
    const int index = TLangPack::Global().ActiveIndex();
    QString msg;
    int id = 0;
    QString sql;
    if (LocalGetFirstRow(QStringLiteral("langinfo"), QStringLiteral("1=1"), msg, id, kConfig))
        sql = QStringLiteral("update langinfo set lang_index=%1 where  id=%2;").arg(index).arg(id);
    else
        sql = QStringLiteral("insert into langinfo(lang_index) values(%1);").arg(index);
    return LocalExecSQLList({sql}, msg, kConfig);
}

void SwitchLanguage() {}

int TranslateLCLStrings(const QString &lang)
{
    return TranslateUnitFromResource(QStringLiteral("lclstrconsts"), lang);
}

int TranslateUnitFromResource(const QString &unitName, const QString &lang)
{
    const QString catalogue = unitName == QLatin1String("lclstrconsts") ? QStringLiteral("qtbase") : unitName;
    const QString file = catalogue + QLatin1Char('_') + lang;
    auto *app = QCoreApplication::instance();
    if (!app)
        return 2;
    // One translator per catalogue and language, however often it is asked for.
    static QMutex lock;
    static QSet<QString> installed;
    QMutexLocker hold(&lock);
    if (installed.contains(file))
        return 0;
    auto translator = std::make_unique<QTranslator>(app);
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return 1;
    if (!QCoreApplication::installTranslator(translator.get()))
        return 2;
    translator.release(); // owned by the application from here on
    installed.insert(file);
    return 0;
}
