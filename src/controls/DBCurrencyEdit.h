#pragma once
// The ledger amount edit bound to a numeric field of an in-memory table:
// it shows the current row's value and writes each change into the field
// (putting the table into edit mode first); Escape cancels the row's edit.
#include "controls/CurrencyEdit.h"

#include <QPointer>

class TQMemTable;

class TkvtDBCurrencyEdit : public TkvtCurrencyEdit
{
    Q_OBJECT
public:
    explicit TkvtDBCurrencyEdit(QWidget *parent = nullptr);
    void SetDataSource(TQMemTable *table, const QString &fieldName);
    TQMemTable *DataSource() const { return m_table; }
    QString DataField() const { return m_fieldName; }
    bool DataReadOnly() const { return m_dataReadOnly; }
    void SetDataReadOnly(bool v);
    // Shows the field's value (0 without a field or an active table).
    void DataChange();

protected:
    void DoBeforeChange() override;
    void DoChange() override;
    void PasteValue(double value) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool CanModify() const;
    void WriteField(double value);

    QPointer<TQMemTable> m_table;
    QString m_fieldName;
    bool m_dataReadOnly = false;
    bool m_writing = false;
    QList<QMetaObject::Connection> m_connections;
};
