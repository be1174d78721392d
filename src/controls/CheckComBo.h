#pragma once
// A read-only edit that opens a list of check boxes below itself. The edit
// shows the ticked captions joined by "," (elided to its width) or
// EmptyValue when nothing is ticked. Item 0 is the "all" item: ticking it
// ticks or unticks all others, and it follows them.
#include <QLineEdit>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TCheckComBoDropDown;

class TCheckComBo : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCheckComBo(QWidget *parent = nullptr);
    ~TCheckComBo() override;

    QStringList Items() const { return m_items; }
    // Replaces the items; all come unticked.
    void SetItems(const QStringList &items);
    QStringList KeyValues() const { return m_keys; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &v) { m_fieldName = v; }
    bool isInt() const { return m_isInt; }
    void SetIsInt(bool v) { m_isInt = v; }
    QString SQLFormat() const { return m_sqlFormat; }
    void SetSQLFormat(const QString &v) { m_sqlFormat = v; }
    QString EmptyValue() const { return m_emptyValue; }
    void SetEmptyValue(const QString &v);
    int DropDownLines() const { return m_dropDownLines; }
    void SetDropDownLines(int v); // taken only from 6 to 30
    int Columns() const { return m_columns; }
    void SetColumns(int v);
    bool ShowRefresh() const { return m_showRefresh; }
    void SetShowRefresh(bool v);

    // Appends an item with its key, ticked as state says; earlier ticks stay.
    void AddItem(const QString &caption, const QString &key, bool state = false);
    void ClearItems();
    void SetChecked(int index, bool state);
    void SetAllChecked(bool state);
    // Adds or removes the caption in the shown text; the tick follows only
    // when the text changed. Item 0 is not touched.
    void ToggleItem(int index, bool state);
    bool IsChecked(int index) const;
    int CheckedCount() const;
    bool IsSelAll() const;
    QString SelectionText() const { return m_selectionText; }
    QString BuildCondition(bool withAnd) const;

    void DropDown();
    void CloseDropDown();
    bool IsDropDown() const;
    QWidget *DropDownWindow() const;
    QListWidget *CheckList() const { return m_list; }

signals:
    void CloseUp(QWidget *dropDown); // the drop-down closed by losing the focus
    void RefreshClick(TCheckComBo *sender);
    void Clicked(TCheckComBo *sender); // also when the drop-down opens

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TCheckComBoDropDown;
    void RebuildSelectionText();
    void ShowSelectionText();
    void RebuildList();
    void LayoutDropDown();
    void ItemChanged(QListWidgetItem *item);
    void SetTick(int index, bool state);

    QStringList m_items;
    QStringList m_keys;
    QList<bool> m_checked;
    QString m_fieldName;
    bool m_isInt = false;
    QString m_sqlFormat;
    QString m_emptyValue = QStringLiteral("<none>");
    int m_dropDownLines = 6;
    int m_columns = 0;
    bool m_showRefresh = false;
    QString m_selectionText;
    bool m_syncing = false;

    TCheckComBoDropDown *m_dropDown = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_close = nullptr;
};
