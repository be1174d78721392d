/*
 * Finds interface texts and manages the language choice. GetLangText() asks a dictionary filled by
 * SetLangText() first and the language pack second. The chosen index is loaded and saved through
 * callbacks that SetLanguageStore() must install beforehand, while Qt's own catalogues are
 * installed separately through TranslateUnitFromResource().
 */
#include "core/lang/LangText.h"

#include "core/lang/LangPack.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QTranslator>

#include <memory>

namespace
{

// Texts Qt's widgets ask for that its shipped Chinese catalogue lacks (the
// file dialogs' type column), by context and source text.
class TQtTextsSupplement : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Keys are the context, a bar and the source text. Other texts give a null string, at
        // which Qt asks the next translator.
        static const QHash<QByteArray, QString> texts = {
            {"QAbstractFileIconProvider|Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("驱动器")},
            {"QAbstractFileIconProvider|File", QStringLiteral("文件")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("未知")}};
        return texts.value(QByteArray(context) + '|' + source);
    }
};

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

QMutex &StoreLock()
{
    static QMutex l;
    return l;
}
TLanguageStore &Store()
{
    static TLanguageStore s;
    return s;
}

} // namespace

QString GetLangText(const QString &key)
{
    {
        QReadLocker lock(&DictLock());
        const auto it = Dict().constFind(key);
        // An entry here wins over the pack even when its text is empty. The value is copied out
        // before the lock is released.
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

void SetLanguageStore(TLanguageStore store)
{
    QMutexLocker hold(&StoreLock());
    Store() = std::move(store);
}

int ReadLanguageIndex()
{
    std::function<bool(int &)> read;
    {
        // The callback is copied under the lock and called after its release, so a callback that
        // itself uses the store cannot deadlock.
        QMutexLocker hold(&StoreLock());
        read = Store().read;
    }
    // 1 is also the answer when no reader is installed or it fails; whatever it put into index is
    // then dropped.
    int index = 1;
    if (!read || !read(index))
        return 1;
    return index;
}

bool SaveLanguage()
{
    std::function<bool(int)> write;
    {
        QMutexLocker hold(&StoreLock());
        write = Store().write;
    }
    return write && write(TLangPack::Global().ActiveIndex());
}

void SwitchLanguage() {}

int TranslateLCLStrings(const QString &lang)
{
    return TranslateUnitFromResource(QStringLiteral("lclstrconsts"), lang);
}

// Answers 0 when the catalogue is installed now or was before, 1 when it cannot be loaded, and 2
// without an application or when Qt refuses it. "lclstrconsts" with "zh_CN" asks for qtbase_zh_CN.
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
    // Held from the check to the insert, so two threads cannot install the same catalogue twice.
    // Failures are not recorded, so a later call tries again.
    QMutexLocker hold(&lock);
    if (installed.contains(file))
        return 0;
    auto translator = std::make_unique<QTranslator>(app);
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return 1;
    if (!QCoreApplication::installTranslator(translator.get()))
        return 2;
    translator.release(); // owned by the application from here on
    // Qt searches the latest translator first, so the supplement is asked before the catalogue
    // just installed.
    if (file == QLatin1String("qtbase_zh_CN"))
        QCoreApplication::installTranslator(new TQtTextsSupplement(app));
    installed.insert(file);
    return 0;
}
