#pragma once
// A one-line edit with a drop-down grid over an in-memory list. Typing
// filters the list (by the value field, the list field and the initials
// fields) while the keyboard stays in the edit; Up/Down/Page keys move in
// the list, Enter or a double click takes the row: the edit then shows its
// list field and remembers its value field, record number and bookmark. The
// drop-down is a frameless stay-on-top window that follows its edit and
// closes on a click elsewhere, Tab, Enter and Escape.
#include "core/data/QMemTable.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class QAction;
class QPushButton;
class TDataGrid;
class TMemTableModel;
class TGridComboDropDown;

class TGridComboBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TGridComboBox(QWidget *parent = nullptr);
    ~TGridComboBox() override;

    // ---- the list ----
    TQMemTable *ListSource() const { return m_list; }
    void SetListSource(TQMemTable *list);
    QStringList ListFields() const { return m_listFields; }
    void SetListFields(const QStringList &v);
    QStringList ListNames() const { return m_listNames; }
    void SetListNames(const QStringList &v);
    QStringList ListWidths() const { return m_listWidths; }
    void SetListWidths(const QStringList &v);
    QStringList ListJMs() const { return m_listJMs; }
    void SetListJMs(const QStringList &v) { m_listJMs = v; }
    QString ViewField() const { return m_viewField; }
    void SetViewField(const QString &v) { m_viewField = v; }
    QString ListField() const { return m_listField; }
    void SetListField(const QString &v) { m_listField = v; }
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &v) { m_keyField = v; }

    // ---- the choice ----
    QString EditValue() const { return m_editValue; }
    void SetEditValue(const QString &v); // looks the value up; not found empties edit and value
    int RecNo() const { return m_recNo; }
    void SetRecNo(int v) { m_recNo = v; }
    TQMemTable::TBookmark TakenBookmark() const { return m_bookmark; }
    void SetCaption(const QString &text); // the text without filtering

    // ---- look ----
    int GridWidth() const { return m_gridWidth; }
    void SetGridWidth(int v) { m_gridWidth = v; }
    int GridHeight() const { return m_gridHeight; }
    void SetGridHeight(int v) { m_gridHeight = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v);
    bool IsDropDown() const { return m_droppedDown; }
    bool ShowCreate() const { return m_show[0]; }
    void SetShowCreate(bool v) { SetShow(0, v); }
    bool ShowEdit() const { return m_show[1]; }
    void SetShowEdit(bool v) { SetShow(1, v); }
    bool ShowSearch() const { return m_show[2]; }
    void SetShowSearch(bool v) { SetShow(2, v); }
    bool ShowRefresh() const { return m_show[3]; }
    void SetShowRefresh(bool v) { SetShow(3, v); }
    bool ShowClear() const { return m_show[4]; }
    void SetShowClear(bool v) { SetShow(4, v); }
    bool isSort() const { return m_isSort; }
    void SetIsSort(bool v) { m_isSort = v; }
    bool HotBackgroud() const { return m_hotBackground; }
    void SetHotBackgroud(bool v) { m_hotBackground = v; }
    QString LikeWord() const { return m_likeWord; } // stored only
    void SetLikeWord(const QString &v) { m_likeWord = v; }
    bool JMPrefix() const { return m_jmPrefix; } // stored only
    // The extra edit buttons 0 create, 1 edit, 2 delete, 3 search (hidden at first).
    QAction *ExtraButton(int index) const;

    // ---- set-up, as the lookup loaders call it ----
    void SetupFields(const QString &listField, const QString &viewField, int width, int height,
                     const QString &keyField);
    void AddColumn(const QString &field, const QString &title, const QString &initialsField, int width);
    void AddJMField(const QString &field);
    void SetupButtons(bool showCreate, bool showEdit, bool showSearch, bool showRefresh, bool showClear,
                      bool initialsPrefix);
    void SetupToolButtons();
    void BindListSource();

    // ---- operations ----
    bool ListReady() const;
    void ApplyFilter();
    QString FilterText() const; // what ApplyFilter sets
    void ShowDropDown();
    void CloseDropDown();
    void DropDownClick();
    void ChooseCurrentRow();
    void LocateCurrent();
    QString LookupText(const QString &value) const;
    void RefreshColumns();
    // Clears the list's filter and makes the taken row current.
    void SyncListRecord();
    void RepositionDropDown();

    // Where the drop-down opens for an edit whose bottom-left corner is at
    // p: flips to the left or above near the screen's edges; shrinks the
    // grid size that does not fit the screen to 300 wide or 250 high.
    static QPoint AdjustDropDownPosition(QPoint p, QSize &gridSize, const QSize &editSize,
                                         const QRect &screen, int defaultWidth, int defaultHeight);

    QWidget *DropDownWindow() const;
    TDataGrid *Grid() const;
    QPushButton *BarButton(const QString &caption) const;
    // True when the screen point lies in the edit or its open drop-down.
    bool ContainsPoint(const QPoint &globalPos) const;
    // Every live picker (the hook subscribers walk them).
    static QList<QPointer<TGridComboBox>> LivePickers();

signals:
    void ResultClick(TGridComboBox *sender);
    void CreateClick(TGridComboBox *sender);
    void EditClick(TGridComboBox *sender);
    void DeleteClick(TGridComboBox *sender);
    void SearchClick(TGridComboBox *sender);
    void RefreshClick(TGridComboBox *sender);
    void ClearClick(TGridComboBox *sender);
    void MenuClick(QAction *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TGridComboDropDown;
    void TextChanged();
    void SetShow(int index, bool v);
    void EditButtonClick(int index);
    void CopyCurrentCell();
    void MoveInList(int key);

    QPointer<TQMemTable> m_list;
    QStringList m_listFields, m_listNames, m_listWidths, m_listJMs;
    QString m_viewField, m_listField, m_keyField;
    QString m_editValue;
    int m_recNo = 0;
    TQMemTable::TBookmark m_bookmark = 0;
    int m_gridWidth = 300;
    int m_gridHeight = 150;
    bool m_active = false;
    bool m_droppedDown = false;
    bool m_show[5] = {true, false, true, false, false};
    bool m_isSort = false;
    bool m_hotBackground = false;
    QString m_likeWord = QStringLiteral("%%");
    bool m_jmPrefix = false;
    bool m_updating = false;
    QAction *m_extra[4] = {};
    TGridComboDropDown *m_dropDown = nullptr;
    TMemTableModel *m_model = nullptr;
};
