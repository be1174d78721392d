#pragma once
#include "core/db/UniConnection.h"

#include <QString>

#include <memory>

// Every database connection of the program: the three side databases in the
// data folder, the project file of slot 1 and of slot 2, the template and a
// spare connection. Opening and closing them is all it does; the data centre
// above serves them to the rest of the program.
class TDbConnections
{
public:
    // Creates the data folder and opens the side databases (creating their
    // tables). A side database that cannot be opened is reported with a plain
    // message and stays unusable.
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
    // Sets the file, page cipher, key and salt and the open options of a
    // project connection (also for code that writes a new project file).
    static void ConfigureProjectConnection(TUniConnection &connection, const QString &fileName);

    // ---- connections ----
    TUniConnection *ProjectConnection(int slot) const; // nullptr for other slots
    TUniConnection *PublicConnection() const { return m_public.get(); }
    TUniConnection *ConfigConnection() const { return m_config.get(); }
    TUniConnection *ReportConnection() const { return m_report.get(); }
    TUniConnection *TemplateConnection() const { return m_template.get(); }
    TUniConnection *TempConnection() const { return m_temp.get(); }
    // "asConfig", "asPublic", "asTemplate", "asReport", "asTempCon"; else nullptr.
    TUniConnection *SideConnection(const QString &name) const;
    QString ProgramFolder() const { return m_programFolder; } // ends with '/'

    // The side databases, in the order of creation; public for the tests.
    bool OpenPublicDatabase();
    bool OpenConfigDatabase();
    bool OpenReportDatabase();

protected:
    // The last step of opening a project file, after its checks and template
    // update: the layer above loads the file's model catalogue here. A false
    // answer refuses the file with msg.
    virtual bool LoadProjectModel(TUniConnection *connection, int slot, QString &msg);

private:
    bool buildSide(TUniConnection &connection, const QString &path, const QString &script);
    bool openSide(TUniConnection &connection, const QString &file, TCipher cipher, const QByteArray &key,
                  const QStringList &script);

    QString m_programFolder;

    std::unique_ptr<TUniConnection> m_project1;
    std::unique_ptr<TUniConnection> m_project2;
    std::unique_ptr<TUniConnection> m_public;
    std::unique_ptr<TUniConnection> m_config;
    std::unique_ptr<TUniConnection> m_report;
    std::unique_ptr<TUniConnection> m_template;
    std::unique_ptr<TUniConnection> m_temp;
};
