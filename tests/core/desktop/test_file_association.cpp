// The project file type registered for the user: files written once, kept
// when nothing changed, rewritten for another executable, quoted right.
#include "core/desktop/DesktopEntry.h"
#include "core/desktop/FileAssociation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{
// The dot belongs to the extension: the registered pattern is a star followed by this text, and
// "qvx" without the dot is refused.
const QString Ext = QStringLiteral(".qvx");
const QString Id = QStringLiteral("courseschedule");
const QString Desc = QStringLiteral("Lumetra排课文件");

// A file that cannot be opened reads as a null string, so a missing file shows up as a failed
// comparison in the caller.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Creates the parent folders first, because opening a QFile for writing does not. A failed
// ASSERT_TRUE leaves only this helper, not the test that called it, and it needs the void return
// type.
void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Fixture that points the user's data and config homes into a temporary folder, so that the
// registration under test writes there. Environment variables belong to the whole process, so
// SetUp notes the old values and TearDown writes them back for whatever test runs next.
class FileAssociation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The old values must be taken before setHomes overwrites them.
        oldData = qgetenv("XDG_DATA_HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        setHomes(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("config")));
        // Only a path: no file is created there, and registering works without the program being
        // present.
        exe = dir.filePath(QStringLiteral("bin/courseschedule"));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    void setHomes(const QString &data, const QString &config)
    {
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    // Asks XdgDataHome on each call, so the paths follow when a test switches the homes.
    QString data(const QString &rel) const { return XdgDataHome() + QLatin1Char('/') + rel; }
    QString desktopFile() const { return data(QStringLiteral("applications/courseschedule.desktop")); }
    QString mimeApps() const { return XdgConfigHome() + QStringLiteral("/mimeapps.list"); }
    // Registers with the fixed extension, id and description, so the executable's path is the only
    // thing that varies between calls.
    bool reg(const QString &path) { return RegisterFileAssociation(Ext, Id, Desc, 0, path); }

    // Every file below the temporary folder with its size and time.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> m;
        // Hidden files and subfolders are included, so a leftover temporary file would show up as
        // a difference too.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            m.insert(fi.filePath(),
                     QStringLiteral("%1 %2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()));
        }
        return m;
    }

    // QTemporaryDir removes the folder when it is destroyed, and googletest makes a new fixture
    // object for each test, so no test sees another's files.
    QTemporaryDir dir;
    QByteArray oldData, oldConfig;
    QString exe;
};
} // namespace

TEST_F(FileAssociation, FirstCallWritesTheTypeTheEntryTheIconAndTheDefault)
{
    // Nothing is registered in the fresh folder yet, so the later true answer must come from the
    // call in between.
    ASSERT_FALSE(IsFileAssociated(Ext, Id, Desc, exe));
    ASSERT_TRUE(reg(exe));
    EXPECT_TRUE(IsFileAssociated(Ext, Id, Desc, exe));

    const QString xml = readText(data(QStringLiteral("mime/packages/courseschedule.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<mime-type type=\"application/x-courseschedule\">")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.qvx\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Lumetra排课文件</comment>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<sub-class-of type=\"application/vnd.sqlite3\"/>")));

    const QString desktop = readText(desktopFile());
    // Looks up one key in the "Desktop Entry" group of the text read above. The file is not read
    // again for each key.
    const auto value = [&](const char *k) {
        return DesktopEntry::ReadValue(desktop, QStringLiteral("Desktop Entry"), QString::fromLatin1(k));
    };
    EXPECT_EQ(value("Type"), QStringLiteral("Application"));
    // The program's path stands in double quotes, and %f is the place where the desktop puts the
    // one file being opened.
    EXPECT_EQ(value("Exec"), QStringLiteral("\"%1\" %f").arg(exe));
    EXPECT_EQ(value("MimeType"), QStringLiteral("application/x-courseschedule;"));
    EXPECT_EQ(value("Icon"), QStringLiteral("courseschedule"));

    const QImage icon(data(QStringLiteral("icons/hicolor/256x256/apps/courseschedule.png")));
    EXPECT_EQ(icon.size(), QSize(256, 256));

    // The default program is recorded in mimeapps.list under the config home, apart from the other
    // files, which go below the data home.
    EXPECT_EQ(DesktopEntry::ReadValue(readText(mimeApps()), QStringLiteral("Default Applications"),
                                      QStringLiteral("application/x-courseschedule")),
              QStringLiteral("courseschedule.desktop;"));

    // With the desktop's tool present the database knows the name and the
    // parent type, so a .qvx resolves to our type rather than to SQLite.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(readText(data(QStringLiteral("mime/globs2")))
                        .contains(QStringLiteral(":application/x-courseschedule:*.qvx")));
        EXPECT_TRUE(readText(data(QStringLiteral("mime/subclasses")))
                        .contains(QStringLiteral("application/x-courseschedule application/vnd.sqlite3")));
        const QString file = dir.filePath(QStringLiteral("课表.qvx"));
        // The content opens with the words an SQLite file starts with, so the name and the content
        // suggest different types.
        writeText(file, QStringLiteral("SQLite format 3") + QString(100, QLatin1Char('x')));
        EXPECT_EQ(QMimeDatabase().mimeTypeForFile(file).name(),
                  QStringLiteral("application/x-courseschedule"));
    }
}

TEST_F(FileAssociation, SecondCallWritesNothing)
{
    ASSERT_TRUE(reg(exe));
    // Comparing whole snapshots catches files that were added or removed as well as rewritten
    // ones.
    const auto before = snapshot();
    QThread::msleep(20); // a rewrite would show in the times
    ASSERT_TRUE(reg(exe));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FileAssociation, AnotherExecutableRewritesTheEntryOnly)
{
    ASSERT_TRUE(reg(exe));
    const auto before = snapshot();
    QThread::msleep(20);
    const QString moved = dir.filePath(QStringLiteral("elsewhere/courseschedule"));
    ASSERT_TRUE(reg(moved));
    EXPECT_TRUE(IsFileAssociated(Ext, Id, Desc, moved));
    // The entry names one program only, so registering the moved one ends the association with the
    // old path.
    EXPECT_FALSE(IsFileAssociated(Ext, Id, Desc, exe));
    const auto after = snapshot();
    // Goes through the files that existed before the move. One that vanished would give an empty
    // text from after.value and fail the equality check.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == desktopFile()) {
            EXPECT_NE(after.value(it.key()), it.value());
        } else if (!it.key().contains(QStringLiteral("/mime/"))) { // the database files are the tool's
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

TEST_F(FileAssociation, ExecQuotesBlanksAndSpecialCharacters)
{
    // Counted through for the backslash: one in the path becomes two by quoting and four by the
    // file's escape, written as eight in the C++ literal. The dollar sign becomes \$ and then \\$.
    // A percent sign is doubled instead, because a single one would start a field code such as %f.
    const struct {
        QString path, exec;
    } cases[] = {
        {QStringLiteral("/opt/My School/bin/courseschedule"),
         QStringLiteral("\"/opt/My School/bin/courseschedule\" %f")},
        {QStringLiteral("/home/a$b/排课 1/cs"), QStringLiteral("\"/home/a\\\\$b/排课 1/cs\" %f")},
        {QStringLiteral("/x/q\"uote/`tick`/cs"), QStringLiteral("\"/x/q\\\\\"uote/\\\\`tick\\\\`/cs\" %f")},
        {QStringLiteral("/x/back\\slash/cs"), QStringLiteral("\"/x/back\\\\\\\\slash/cs\" %f")},
        {QStringLiteral("/x/100%/cs"), QStringLiteral("\"/x/100%%/cs\" %f")},
    };
    // Quoting escapes the double quote, backtick, dollar and backslash; the file's own
    // escape then doubles every backslash once more.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case replaces the entry of the one before it in the same folder, so every pass also
        // checks a rewrite.
        ASSERT_TRUE(reg(c.path));
        // ReadValue gives the value as it stands in the file, with its escapes, which is why it is
        // compared with the escaped text.
        const QString exec = DesktopEntry::ReadValue(readText(desktopFile()), QStringLiteral("Desktop Entry"),
                                                     QStringLiteral("Exec"));
        EXPECT_EQ(exec, c.exec);
        // ExecProgram has to undo both layers of escaping and the doubled percent sign to arrive
        // at the original path.
        EXPECT_EQ(DesktopEntry::ExecProgram(exec), c.path);
        EXPECT_TRUE(IsFileAssociated(Ext, Id, Desc, c.path));
    }
    // A hand-written entry without quotes still names the program.
    EXPECT_EQ(DesktopEntry::ExecProgram(QStringLiteral("/usr/bin/cs %f")), QStringLiteral("/usr/bin/cs"));
    EXPECT_EQ(DesktopEntry::ExecProgram(QStringLiteral("\"/usr/bin/cs %f")), QString()); // no closing quote
}

TEST_F(FileAssociation, OtherDefaultsStay)
{
    const QString before = QStringLiteral("[Added Associations]\n"
                                          "text/plain=gedit.desktop;\n"
                                          "\n"
                                          "[Default Applications]\n"
                                          "# kept as written\n"
                                          "image/png=eog.desktop;\n"
                                          "application/x-courseschedule=other.desktop;\n"
                                          "\n"
                                          "[Removed Associations]\n"
                                          "text/html=firefox.desktop;\n");
    writeText(mimeApps(), before);
    ASSERT_TRUE(reg(exe));
    // The expected text differs from the old one in a single value. The comment line, the blank
    // lines, the order and the other groups must come back character for character.
    QString expected = before;
    expected.replace(QStringLiteral("x-courseschedule=other.desktop;"),
                     QStringLiteral("x-courseschedule=courseschedule.desktop;"));
    EXPECT_EQ(readText(mimeApps()), expected);

    // Without our line, it joins the group and nothing else moves.
    writeText(mimeApps(), QStringLiteral("[Default Applications]\nimage/png=eog.desktop;\n\n[Other]\nk=v\n"));
    ASSERT_TRUE(reg(exe));
    // The new line follows the last key of its group and stands before the blank line, so the gap
    // to the next group is kept.
    EXPECT_EQ(readText(mimeApps()),
              QStringLiteral("[Default Applications]\nimage/png=eog.desktop;\n"
                             "application/x-courseschedule=courseschedule.desktop;\n\n[Other]\nk=v\n"));
}

TEST_F(FileAssociation, UnwritableFoldersAndBadNamesAnswerFalse)
{
    // Below a plain file nothing can be created, whoever runs the test.
    writeText(dir.filePath(QStringLiteral("plain")), QStringLiteral("x"));
    // First the data home cannot be created, then the config home. Either failure alone is enough
    // for the answer false.
    setHomes(dir.filePath(QStringLiteral("plain/share")), dir.filePath(QStringLiteral("config")));
    EXPECT_FALSE(reg(exe));
    setHomes(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("plain/config")));
    EXPECT_FALSE(reg(exe));

    // These homes do not exist yet, so the check after the loop can tell that a refused name did
    // not even create the data folder.
    setHomes(dir.filePath(QStringLiteral("share2")), dir.filePath(QStringLiteral("config2")));
    // The extension needs its leading dot and may hold neither a slash nor a star. The id becomes
    // part of file names, so "../evil" would lead out of the folder; a blank in it or an empty id
    // is refused as well.
    const struct {
        QString ext, id;
    } bad[] = {
        {QStringLiteral("qvx"), Id},      {QStringLiteral(".q/x"), Id}, {QStringLiteral(".*"), Id},
        {Ext, QStringLiteral("../evil")}, {Ext, QStringLiteral("a b")}, {Ext, QString()},
    };
    for (const auto &b : bad)
        EXPECT_FALSE(RegisterFileAssociation(b.ext, b.id, Desc, 0, exe))
            << b.ext.toStdString() << b.id.toStdString();
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("share2"))).exists());
    // A path made only of blanks counts as no path.
    EXPECT_FALSE(RegisterFileAssociation(Ext, Id, Desc, 0, QStringLiteral("  ")));
}
