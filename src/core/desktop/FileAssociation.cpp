/*
 * Each set of names and paths is derived from the type name by filesFor, so the check and the
 * registration look at the same files. IsFileAssociated rebuilds the expected content and compares
 * it with the disk; RegisterFileAssociation asks it first and writes only when something differs.
 * The desktop's own update tools run last, and only for folders whose files changed. No state is
 * kept between calls: the environment and the files are read anew each time.
 */
#include "core/desktop/FileAssociation.h"

#include "AppIcon.h"
#include "core/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace
{
const QString EntryGroup = QStringLiteral("Desktop Entry");
const QString DefaultsGroup = QStringLiteral("Default Applications");

// An unset, empty or relative variable gives the fallback, which must start with a slash because
// it is appended directly to the home path.
QString xdgHome(const char *variable, const QString &fallback)
{
    const QString v = qEnvironmentVariable(variable);
    // The base directory rules ignore relative paths.
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::homePath() + fallback;
}

// The names end up in file names and a glob: plain names only.
bool plainNames(const QString &extension, const QString &progId)
{
    // A leading dot, then 1 to 32 characters without a further dot: ".abc" passes, "abc" and
    // ".tar.gz" do not.
    static const QRegularExpression ext(QStringLiteral("^\\.[A-Za-z0-9_+-]{1,32}$"));
    // The first character must be a letter or digit, so the name cannot begin with a dot or dash;
    // no slash is accepted, which keeps the built paths inside their folders.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$"));
    return ext.match(extension).hasMatch() && id.match(progId).hasMatch();
}

struct TAssociationFiles {
    QString mimeXml;
    QString desktop;
    QString icon;
    QString mimeApps;
    QString mimeType;
    QString desktopName;
};

// With progId "demo" the type is "application/x-demo" and desktopName is "demo.desktop".
// desktopName has no folder because mimeapps.list names desktop entries by id, not by path.
TAssociationFiles filesFor(const QString &progId)
{
    const QString data = XdgDataHome();
    TAssociationFiles f;
    f.mimeXml = data + QStringLiteral("/mime/packages/%1.xml").arg(progId);
    f.desktop = data + QStringLiteral("/applications/%1.desktop").arg(progId);
    f.icon = data + QStringLiteral("/icons/hicolor/256x256/apps/%1.png").arg(progId);
    // Unlike the other three files, this one is shared with other programs, so it is edited
    // through SetValue and not built from scratch.
    f.mimeApps = XdgConfigHome() + QStringLiteral("/mimeapps.list");
    f.mimeType = QStringLiteral("application/x-") + progId;
    f.desktopName = progId + QStringLiteral(".desktop");
    return f;
}

// IsFileAssociated compares this output byte for byte with the file on disk. Any change to the
// elements, their order or the formatting therefore makes existing registrations count as
// outdated, and the next registration rewrites them.
QByteArray mimeXml(const TAssociationFiles &f, const QString &extension, const QString &description,
                   const QString &progId)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), f.mimeType);
    w.writeTextElement(QStringLiteral("comment"), description);
    // A project file is an SQLite database whose first bytes say so: being
    // a sub-class keeps the content check from overruling the name.
    w.writeEmptyElement(QStringLiteral("sub-class-of"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("application/vnd.sqlite3"));
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + extension);
    w.writeEmptyElement(QStringLiteral("icon"));
    w.writeAttribute(QStringLiteral("name"), progId);
    // Closes mime-type, and the next call mime-info; the elements begun with writeEmptyElement
    // need no end call.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray desktopFile(const TAssociationFiles &f, const QString &progId, const QString &description,
                       const QString &exePath)
{
    QString s;
    s += QLatin1Char('[') + EntryGroup + QStringLiteral("]\n");
    s += QStringLiteral("Type=Application\n");
    s += QStringLiteral("Version=1.0\n");
    s += QStringLiteral("Name=%1\n").arg(progId);
    // simplified() turns line breaks into single spaces; a raw one would end the Comment line and
    // start a stray line in the entry.
    s += QStringLiteral("Comment=%1\n").arg(description.simplified());
    // "%f" is not a Qt place marker, as those are a percent sign and digits, so arg() leaves it
    // for the launcher to replace with the opened file.
    s += QStringLiteral("Exec=%1 %f\n").arg(DesktopEntry::QuoteExecArgument(exePath));
    s += QStringLiteral("Icon=%1\n").arg(progId);
    s += QStringLiteral("MimeType=%1;\n").arg(f.mimeType);
    s += QStringLiteral("Terminal=false\n");
    // A file type, not a menu entry: it shows in "open with" lists only.
    s += QStringLiteral("NoDisplay=true\n");
    return s.toUtf8();
}

// An unreadable file and an empty one both give empty bytes; ok tells them apart.
QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

// Writes the whole file or nothing; unchanged content is left alone.
bool writeIfChanged(const QString &path, const QByteArray &bytes, bool &changed)
{
    // Without this flag a missing file would equal empty wanted content and never be created.
    bool existed = false;
    if (readAll(path, &existed) == bytes && existed)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so each early return
    // here leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        return false;
    // Set only after a successful write and never cleared, so callers start it at false.
    changed = true;
    return true;
}

QString defaultFor(const TAssociationFiles &f)
{
    return f.desktopName + QLatin1Char(';');
}

// Accepts the value with or without the closing semicolon. A list that names further programs does
// not match, and registration then replaces it.
bool defaultIsOurs(const TAssociationFiles &f)
{
    const QString v =
        DesktopEntry::ReadValue(QString::fromUtf8(readAll(f.mimeApps)), DefaultsGroup, f.mimeType);
    return v == defaultFor(f) || v == f.desktopName;
}

// Blocks the caller for up to 5 seconds for the start and 30 for the run. The exit code is not
// looked at; error output goes to this program's own error stream.
void runIfPresent(const QString &tool, const QString &folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, {folder});
    if (p.waitForStarted(5000))
        p.waitForFinished(30000);
}
} // namespace

QString XdgDataHome()
{
    return xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString XdgConfigHome()
{
    return xdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

bool IsFileAssociated(const QString &extension, const QString &progId, const QString &description,
                      const QString &exePath)
{
    if (!plainNames(extension, progId))
        return false;
    const TAssociationFiles f = filesFor(progId);
    bool ok = false;
    const QString desktop = QString::fromUtf8(readAll(f.desktop, &ok));
    if (!ok)
        return false;
    const QString program =
        DesktopEntry::ExecProgram(DesktopEntry::ReadValue(desktop, EntryGroup, QStringLiteral("Exec")));
    // cleanPath makes "/opt/a/../b/app" equal "/opt/b/app", but symbolic links are not resolved.
    // Only Exec is compared, so changing another fixed line in desktopFile does not by itself get
    // existing entries rewritten.
    if (program.isEmpty() || QDir::cleanPath(program) != QDir::cleanPath(exePath.trimmed()))
        return false;
    // QFileInfo gives size 0 for a missing file, so this covers both an absent and an empty icon;
    // its content is not compared.
    return readAll(f.mimeXml) == mimeXml(f, extension, description, progId) && QFileInfo(f.icon).size() > 0 &&
           defaultIsOurs(f);
}

bool RegisterFileAssociation(const QString &extension, const QString &progId, const QString &description,
                             int iconIndex, const QString &exePath)
{
    Q_UNUSED(iconIndex)
    if (!plainNames(extension, progId) || exePath.trimmed().isEmpty())
        return false;
    if (IsFileAssociated(extension, progId, description, exePath))
        return true;
    const TAssociationFiles f = filesFor(progId);
    bool mimeChanged = false, desktopChanged = false, iconChanged = false;
    if (!writeIfChanged(f.mimeXml, mimeXml(f, extension, description, progId), mimeChanged))
        return false;
    if (!writeIfChanged(f.icon, AppIconPng(), iconChanged))
        return false;
    if (!writeIfChanged(f.desktop, desktopFile(f, progId, description, exePath.trimmed()), desktopChanged))
        return false;
    // Comes after the desktop file, so the default is not pointed at an entry that could not be
    // written. A missing mimeapps.list reads as empty text, to which SetValue adds the group.
    if (!defaultIsOurs(f)) {
        bool changed = false;
        const QString text = QString::fromUtf8(readAll(f.mimeApps));
        const QString next = DesktopEntry::SetValue(text, DefaultsGroup, f.mimeType, defaultFor(f));
        if (!writeIfChanged(f.mimeApps, next.toUtf8(), changed))
            return false;
    }
    if (mimeChanged)
        runIfPresent(QStringLiteral("update-mime-database"), XdgDataHome() + QStringLiteral("/mime"));
    if (desktopChanged)
        runIfPresent(QStringLiteral("update-desktop-database"),
                     XdgDataHome() + QStringLiteral("/applications"));
    return true;
}
