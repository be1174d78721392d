/*
 * Keeps the edit and one field of the table's current row in step, in both directions. Signals of
 * the table lead to DataChange, which loads the value and the read-only state. A change in the
 * edit first passes DoBeforeChange, which opens the row for editing, and then reaches the field
 * through WriteField. While m_writing is set, signals raised by these calls do not load the edit
 * again.
 */
#include "controls/DBCurrencyEdit.h"

#include "core/data/QMemTable.h"

#include <QKeyEvent>

TkvtDBCurrencyEdit::TkvtDBCurrencyEdit(QWidget *parent) : TkvtCurrencyEdit(parent)
{
    SetReadOnly(true);
}

void TkvtDBCurrencyEdit::SetDataSource(TQMemTable *table, const QString &fieldName)
{
    // Without this the former table would go on refreshing the edit, and setting the same table
    // twice would refresh it twice per signal.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_fieldName = fieldName;
    if (table) {
        const auto refresh = [this] {
            if (!m_writing)
                DataChange();
        };
        m_connections << connect(table, &TQMemTable::currentChanged, this, refresh)
                      << connect(table, &TQMemTable::rowChanged, this, refresh)
                      << connect(table, &TQMemTable::dataReset, this, refresh)
                      << connect(table, &TQMemTable::structureChanged, this, refresh)
                      << connect(table, &TQMemTable::stateChanged, this, refresh);
    }
    DataChange();
}

void TkvtDBCurrencyEdit::SetDataReadOnly(bool v)
{
    m_dataReadOnly = v;
    SetReadOnly(!CanModify());
}

bool TkvtDBCurrencyEdit::CanModify() const
{
    // m_table becomes null by itself when the table is destroyed, so it is tested before any call
    // on it.
    return m_table && m_table->Active() && m_table->FindField(m_fieldName) && !m_dataReadOnly;
}

void TkvtDBCurrencyEdit::DataChange()
{
    const TField *f = m_table && m_table->Active() ? m_table->FindField(m_fieldName) : nullptr;
    SetValue(f ? f->AsFloat() : 0);
    SetReadOnly(!CanModify());
}

void TkvtDBCurrencyEdit::WriteField(double value)
{
    if (!CanModify())
        return;
    m_writing = true;
    // A row being inserted stays in insert mode; Edit() is for the other states.
    if (m_table->State() != dsEdit && m_table->State() != dsInsert)
        m_table->Edit();
    m_table->FieldByName(m_fieldName)->SetAsFloat(value);
    m_writing = false;
}

void TkvtDBCurrencyEdit::DoBeforeChange()
{
    if (CanModify() && m_table->State() != dsEdit && m_table->State() != dsInsert) {
        m_writing = true;
        m_table->Edit();
        m_writing = false;
    }
    TkvtCurrencyEdit::DoBeforeChange();
}

void TkvtDBCurrencyEdit::DoChange()
{
    WriteField(Value());
    TkvtCurrencyEdit::DoChange();
}

void TkvtDBCurrencyEdit::PasteValue(double value)
{
    if (!CanModify())
        return;
    TkvtCurrencyEdit::PasteValue(value);
    WriteField(value);
}

void TkvtDBCurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_table &&
        (m_table->State() == dsEdit || m_table->State() == dsInsert)) {
        m_table->Cancel();
        // Loads the field again, so the amount typed does not stay on show after the cancel.
        DataChange();
        event->accept();
        return;
    }
    TkvtCurrencyEdit::keyPressEvent(event);
}
