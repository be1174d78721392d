/*
 * Keeps settings as text in an in-memory table; the integer and Boolean getters parse that text
 * anew on each read. Methods that hold the lock may call others that take it, which works because
 * the mutex is recursive. An upload to the server turns the rows into groups of one request.
 */
#include "core/settings/CfgSettings.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/SettingRow.h"

namespace
{

const QString kName = QStringLiteral("keyname");
const QString kValue = QStringLiteral("keyvalue");

} // namespace

// Tries the two words first, then a number: "0" and "0.0" give false, "-1" and "0.5" give true,
// each with ok set. An empty text or "yes" gives false with ok cleared.
bool TextToBool(const QString &text, bool &ok)
{
    ok = true;
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    const double d = text.toDouble(&ok);
    return ok && d != 0.0;
}

TCfgSettings::TCfgSettings() : m_table(std::make_unique<TQMemTable>())
{
    m_table->AddField(kName, ftWideString, 32);
    m_table->AddField(kValue, ftWideString, 256);
    m_table->Open();
}

TCfgSettings::~TCfgSettings() = default;

// Takes no lock itself and leaves the cursor on the row it found. The caller must hold m_lock
// until it has read or changed that row.
bool TCfgSettings::locate(const QString &key) const
{
    if (!m_table->Active() || !m_table->FindField(kName))
        return false;
    return m_table->Locate(kName, QVariant(key));
}

bool TCfgSettings::ReplaceRows(TQMemTable &source)
{
    std::lock_guard guard(m_lock);
    // The rows are copied into the existing table object, so a pointer obtained from Table() stays
    // valid.
    return CopyDataSet(&source, m_table.get());
}

QString TCfgSettings::GetStr(const QString &key) const
{
    std::lock_guard guard(m_lock);
    if (!locate(key) || !m_table->FindField(kValue))
        return QString();
    return m_table->FieldByName(kValue)->AsString();
}

int TCfgSettings::GetInt(const QString &key) const
{
    bool ok = false;
    // toInt refuses "12.5" and numbers beyond the range of int, so these read as 0 too.
    const int v = GetStr(key).toInt(&ok);
    return ok ? v : 0;
}

bool TCfgSettings::GetBool(const QString &key) const
{
    // A missing key reads as "", which is no Boolean text: false.
    bool ok = false;
    const bool v = TextToBool(GetStr(key), ok);
    return ok && v;
}

void TCfgSettings::SetStr(const QString &key, const QString &value)
{
    std::lock_guard guard(m_lock);
    if (!m_table->Active())
        m_table->Open();
    if (locate(key)) {
        m_table->Edit();
    } else {
        m_table->Append();
        m_table->FieldByName(kName)->SetAsString(key);
    }
    // Both branches leave a row open for change, so the value is set and posted in one place.
    m_table->FieldByName(kValue)->SetAsString(value);
    m_table->Post();
}

void TCfgSettings::SetInt(const QString &key, int value)
{
    SetStr(key, QString::number(value));
}

void TCfgSettings::AddRowsTo(TRemoteApi &api) const
{
    std::lock_guard guard(m_lock);
    if (!m_table->Active() || !m_table->FindField(kName) || !m_table->FindField(kValue))
        return;
    const int names = m_table->FieldIndex(kName);
    const int values = m_table->FieldIndex(kValue);
    for (int row = 0; row < m_table->RecordCount(); ++row)
        AddSettingRow(api, m_table->RowValue(row, names).toString(),
                      m_table->RowValue(row, values).toString());
}

bool TCfgSettings::SaveToServer(TRemoteApi &api) const
{
    std::lock_guard guard(m_lock);
    // AddRowsTo only appends, so the request is emptied first to send nothing but the settings.
    // The lock is held until Execute returns, and readers on other threads wait that long.
    api.ResetRequest();
    AddRowsTo(api);
    QString msg;
    return api.Execute(msg, true, true, false) > 0;
}
