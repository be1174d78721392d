// The user manual names only what the program shows: every caption it
// quotes in 「…」 is a menu name of the menu workbook or a text of the
// program's sources, and every picture it shows is there to be rendered.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace
{

const QString kRoot = QDir::cleanPath(QStringLiteral(CS_TESTS_DIR "/.."));

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A caption as the user reads it: without the accelerator mark and the
// blanks around it.
QString asShown(QString text)
{
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)"));
    text.remove(accelerator);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// The names and captions of the menu workbook's source.
void addMenuTexts(const QString &tsv, QSet<QString> &texts)
{
    const QStringList lines = tsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int c : {3, 4})
            if (c < cells.size())
                texts.insert(asShown(cells[c]));
    }
}

// Every string literal of a source text.
void addLiterals(const QString &source, QSet<QString> &texts)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    for (auto it = literal.globalMatch(source); it.hasNext();)
        texts.insert(asShown(it.next().captured(1)));
}

QSet<QString> programTexts()
{
    QSet<QString> texts;
    addMenuTexts(readText(kRoot + QStringLiteral("/resources/menu/sysmenu.tsv")), texts);
    QDirIterator it(kRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        addLiterals(readText(it.next()), texts);
    return texts;
}

QStringList quotedCaptions(const QString &manual)
{
    static const QRegularExpression quoted(QStringLiteral("「([^」]*)」"));
    QStringList out;
    for (auto it = quoted.globalMatch(manual); it.hasNext();)
        out << it.next().captured(1);
    out.removeDuplicates();
    return out;
}

const QString &manualText()
{
    static const QString text = readText(kRoot + QStringLiteral("/resources/help/manual.md"));
    return text;
}

} // namespace

TEST(ManualCaptions, EveryQuotedCaptionIsShownByTheProgram)
{
    ASSERT_FALSE(manualText().isEmpty());
    const QSet<QString> texts = programTexts();
    ASSERT_GT(texts.size(), 1000); // the sources were read
    const QStringList captions = quotedCaptions(manualText());
    ASSERT_GT(captions.size(), 50);
    QStringList missing;
    for (const QString &c : captions)
        if (!texts.contains(c))
            missing << c;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

TEST(ManualCaptions, TheLookupFindsMenuNamesAndTextsAndNothingElse)
{
    QSet<QString> texts;
    addMenuTexts(QStringLiteral("编码\t父编码\t等级\t名称\t标题\n100001\t1000\t1\t新建课表\t新建课表 \n"),
                 texts);
    addLiterals(QStringLiteral("b = new QPushButton(S(\"开始排课(&S)\"));\n"
                               "msg = QStringLiteral(\"非法的课表文件，操作被取消\");\n"
                               "const char *t = \"引号\\\"在内\";"),
                texts);
    const struct {
        const char *caption;
        bool found;
    } cases[] = {
        {"新建课表", true},     {"开始排课", true},        {"非法的课表文件，操作被取消", true},
        {"引号\\\"在内", true}, {"非法的课表文件", false}, // a part of a text is not a caption
        {"父编码", false},                                 // the header row is no menu item
        {"新建项目", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts.contains(QString::fromUtf8(c.caption)), c.found) << c.caption;
    // Captions the program does not have are not found in the real texts.
    const QSet<QString> real = programTexts();
    for (const char *invented : {"用户名", "新建项目", "打印预览", "拖拽"})
        EXPECT_FALSE(real.contains(QString::fromUtf8(invented))) << invented;
}

TEST(ManualCaptions, EveryPictureIsThereAndShowsTheProgram)
{
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    QStringList pictures;
    for (auto it = picture.globalMatch(manualText()); it.hasNext();)
        pictures << it.next().captured(1);
    EXPECT_GE(pictures.size(), 5);
    for (const QString &p : pictures) {
        EXPECT_TRUE(p.startsWith(QStringLiteral("images/"))) << p.toStdString();
        EXPECT_TRUE(QFile::exists(kRoot + QStringLiteral("/resources/help/") + p)) << p.toStdString();
    }
}
