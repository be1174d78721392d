#pragma once
#include "core/db/OpenFileIdentity.h"
#include "core/db/UniConnection.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// Every database connection of the program: the three side databases in the
// data folder, the project file of slot 1 and of slot 2, the template and a
// spare connection. Opening and closing them is all it does; the data centre
// above serves them to the rest of the program.
class TDbConnections
{
public:
    // Creates the data folder and opens the configuration database, which
    // every start reads. The public and report databases are opened when
    // first asked for, through their accessors (a report key costs thousands
    // of hash rounds). Each side database is made with its tables when
    // missing; one that cannot be opened is reported with a plain message
    // and stays unusable.
    TDbConnections();
    virtual ~TDbConnections();

    TDbConnections(const TDbConnections &) = delete;
    TDbConnections &operator=(const TDbConnections &) = delete;

    // ---- project database ----
    // Opens a project file on slot 1 or 2: exclusive, full synchronous
    // writes, delete journal, page key; foreign keys on; the integrity check
    // must answer "ok"; then the model of the slot is loaded. Failures are
    // shown as a plain message and answer false; the file is left as it was.
    bool OpenProjectDatabase(const QString &fileName, int slot);
    // The same, answering the message instead of showing it.
    bool OpenProjectDatabase(const QString &fileName, int slot, QString &msg);
    void SetProjectConnected(bool value, int slot);
    // Runs "PRAGMA optimize;" and closes the slot's project connection.
    void CloseProjectDatabase(int slot);
    // The slot's open file is no longer the file its path names (another
    // program replaced or removed it): the connection writes nothing more,
    // each write answers LostProjectText.
    bool ProjectFileLost(int slot) const;
    // Where the slot's open file can still be read while its path names
    // another ("/proc/self/fd/<n>"); empty when nothing is open.
    QString ProjectFileDescriptor(int slot) const;
    // Sets the file, page cipher, key and salt and the open options of a
    // project connection (also for code that writes a new project file).
    static void ConfigureProjectConnection(TUniConnection &connection, const QString &fileName);

    // ---- connections ----
    TUniConnection *ProjectConnection(int slot) const; // nullptr for other slots
    // The public and report connections are opened at the first call, on
    // whichever thread makes it; the others wait for that open.
    TUniConnection *PublicConnection() const;
    TUniConnection *ConfigConnection() const { return m_config.get(); }
    TUniConnection *ReportConnection() const;
    TUniConnection *TemplateConnection() const { return m_template.get(); }
    TUniConnection *TempConnection() const { return m_temp.get(); }
    // "asConfig", "asPublic", "asTemplate", "asReport", "asTempCon"; else nullptr.
    TUniConnection *SideConnection(const QString &name) const;
    QString ProgramFolder() const { return m_programFolder; } // ends with '/'

    // The side databases, opened (again) now; public for the tests.
    bool OpenPublicDatabase();
    bool OpenConfigDatabase();
    bool OpenReportDatabase();

protected:
    // The last step of opening a project file, after its checks and template
    // update: the layer above loads the file's model catalogue here. A false
    // answer refuses the file with msg.
    virtual bool LoadProjectModel(TUniConnection *connection, int slot, QString &msg);

private:
    // A side connection opened at its first use: once, under its lock.
    struct TLazySide {
        std::unique_ptr<TUniConnection> Connection;
        std::recursive_mutex Lock; // recursive: a notice shown while opening may ask again
        bool Tried = false;
        std::atomic<bool> Ready{false};
    };
    TUniConnection *lazySide(TLazySide &side, bool (TDbConnections::*open)()) const;
    bool openLazy(TLazySide &side, bool (TDbConnections::*open)());
    bool openPublic();
    bool openReport();
    bool buildSide(TUniConnection &connection, const QString &path, const QString &script);
    bool openSide(TUniConnection &connection, const QString &file, TCipher cipher, const QByteArray &key,
                  const QStringList &script);

    QString m_programFolder;
    QString m_dataFolder;
    QByteArray m_sideKey;   // public.db and config.db
    QByteArray m_reportKey; // reportres.db

    std::unique_ptr<TUniConnection> m_project1;
    std::unique_ptr<TUniConnection> m_project2;
    TOpenFileIdentity m_opened1; // the files slots 1 and 2 opened
    TOpenFileIdentity m_opened2;
    mutable TLazySide m_public;
    std::unique_ptr<TUniConnection> m_config;
    mutable TLazySide m_report;
    std::unique_ptr<TUniConnection> m_template;
    std::unique_ptr<TUniConnection> m_temp;
};
