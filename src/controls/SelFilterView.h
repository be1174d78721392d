#pragma once
// An edit that opens a tree of a list's rows, with check boxes for several
// nodes or without them for one. The search box narrows the tree (never the
// list itself); "确认" confirms the ticked nodes, and the form turns them into
// an SQL condition: equality on a key, or a nested-set range per node.
#include "core/data/QMemTable.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;
class TMemTreeModel;
class TSelFilterProxy;
class TSelFilterDropDown;

class TSelFilterView : public QLineEdit
{
    Q_OBJECT
public:
    explicit TSelFilterView(QWidget *parent = nullptr);
    ~TSelFilterView() override;

    TQMemTable *ListSource() const { return m_list; }
    void SetListSource(TQMemTable *list);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &v);
    QString ViewField() const { return m_viewField; }
    void SetViewField(const QString &v);
    QString ParentField() const { return m_parentField; }
    void SetParentField(const QString &v);
    QString PathField() const { return m_pathField; }
    void SetPathField(const QString &v) { m_pathField = v; }
    int GridWidth() const { return m_gridWidth; }
    void SetGridWidth(int v); // 0 ignored; wider than the screen: 300
    int GridHeight() const { return m_gridHeight; }
    void SetGridHeight(int v); // 0 ignored; higher than the screen: 250
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    bool isInt() const { return m_isInt; }
    void SetIsInt(bool v) { m_isInt = v; }
    bool isQuoted() const { return m_isQuoted; }
    void SetIsQuoted(bool v) { m_isQuoted = v; }
    int CheckCount() const { return int(m_confirmed.size()); }
    QVariant CurValue() const { return m_curValue; }
    void SetCurValue(const QVariant &v) { m_curValue = v; }
    bool IsDropDown() const;
    QString EmptyValue() const { return m_emptyValue; }
    void SetEmptyValue(const QString &v);
    bool CheckBoxed() const { return m_checkBoxed; }
    void SetCheckBoxed(bool v);

    void SetupFields(const QString &viewField, TQMemTable *listSource, int width, int height,
                     const QString &keyField, const QString &pathField, const QString &parentField);
    // Condition over the confirmed nodes; an empty field name means KeyField;
    // a second field asks for nested-set ranges.
    QString BuildCondition(bool withAnd, const QString &fieldName = QString(),
                           const QString &secondField = QString()) const;
    void SetValue(const QVariant &value);
    void Clear();

    // ---- the drop-down ----
    void ShowDropDown();
    void CloseDropDown();
    void Confirm();
    void RestoreChecks();
    void ClearChecks();
    void SetSearchText(const QString &text);
    void CheckAll();
    void InvertChecks();
    // Ticks the node of a key (check trees).
    void SetNodeChecked(const QVariant &key, bool on);
    bool NodeChecked(const QVariant &key) const;
    int TickedCount() const;
    QStringList ConfirmedKeys() const { return m_confirmed; }
    QWidget *DropDownWindow() const;
    QTreeView *Tree() const;
    QString CountText() const;
    QAction *ClearButton() const { return m_clearAction; }

signals:
    void SelOkClick(TSelFilterView *sender);
    void Refresh(TSelFilterView *sender);

private:
    friend class TSelFilterDropDown;
    void UpdateClearButton();
    void UpdateCountText();

    QPointer<TQMemTable> m_list;
    QString m_keyField, m_viewField, m_parentField, m_pathField;
    int m_gridWidth = 250;
    int m_gridHeight = 200;
    bool m_active = false;
    bool m_isInt = true;
    bool m_isQuoted = false;
    QVariant m_curValue;
    QString m_emptyValue;
    bool m_checkBoxed = true;
    QStringList m_confirmed; // keys of the confirmed nodes, in tree order

    TSelFilterDropDown *m_dropDown = nullptr;
    TMemTreeModel *m_model = nullptr;
    TSelFilterProxy *m_proxy = nullptr;
    QAction *m_clearAction = nullptr;
};
