#pragma once
#include <QString>

#include <memory>
#include <mutex>

class TQMemTable;
class TRemoteApi;

// One settings store held in memory: rows of key name and value text
// (`keyname` 32 characters, `keyvalue` 256), read through typed getters.
// Keys are matched exactly, letter case included. A missing key reads as 0,
// False or an empty text. The scheduling job reads the project settings on
// its worker thread while the GUI may read them too, and a read moves the
// table's cursor: every access takes the store's lock.
class TCfgSettings
{
public:
    TCfgSettings();
    ~TCfgSettings();
    TCfgSettings(const TCfgSettings &) = delete;
    TCfgSettings &operator=(const TCfgSettings &) = delete;

    TQMemTable *Table() const { return m_table.get(); }
    // Replaces every row by the rows of source, under the lock.
    bool ReplaceRows(TQMemTable &source);

    // 0 when the key is missing or its value is not a whole number.
    int GetInt(const QString &key) const;
    // The words true/false in any letter case, or a number (0 False, any
    // other True). Any other value reads as False: a setting typed wrongly
    // into the store must not stop the program.
    bool GetBool(const QString &key) const;
    QString GetStr(const QString &key) const;

    // Change memory only: the row of the key, appended when missing.
    void SetInt(const QString &key, int value);
    void SetStr(const QString &key, const QString &value);

    // Adds to the request, under the lock, one `res.config` group per row
    // (AddSettingRow), so that a larger save writes the settings with it.
    void AddRowsTo(TRemoteApi &api) const;
    // Writes every row to `res.config` of the project in one transaction
    // (rows found by key are updated, others inserted). False when the
    // command fails; an empty store sends nothing and answers False.
    bool SaveToServer(TRemoteApi &api) const;

private:
    bool locate(const QString &key) const;

    std::unique_ptr<TQMemTable> m_table;
    mutable std::recursive_mutex m_lock;
};

// The run-time library's text-to-Boolean rule; false (ok False) for any text
// that is neither a Boolean word nor a number.
bool TextToBool(const QString &text, bool &ok);
