/*
 * Builds a line edit that searches an in-memory list and shows it in a drop-down grid, and keeps
 * the column set-up, the filter and the chosen value. Typed text goes through TextChanged and
 * ApplyFilter into the list's filter; the model feeds the list to the grid, whose clicks come back
 * through the connections made in the constructor. Loaders call SetupFields first, since it
 * empties the column lists, then AddColumn per column, and SetupButtons last to turn those lists
 * into grid columns. Live pickers share one registry and one set of hooks that close or move open
 * drop-downs.
 */
#include "controls/GridComboBox.h"

#include "controls/GridComboDropDown.h"
#include "controls/GridComboFilter.h"
#include "controls/HookController.h"
#include "controls/grid/DataGrid.h"
#include "core/data/ControlsOff.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/ui/Scaling.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QStyle>

namespace
{

// Guards g_pickers and, with it, the adding and removing of hooks at the list's first and last
// entry.
QMutex g_pickersLock;
QList<TGridComboBox *> g_pickers;

// A click anywhere but in a picker's edit or its drop-down closes it.
void GridComboMouseHook(QObject *, QEvent *event, int &)
{
    // The cast relies on hkMouse delivering mouse events; the position is global because
    // ContainsPoint works in screen coordinates.
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint at = me->globalPosition().toPoint();
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown() && !p->ContainsPoint(at))
            p->CloseDropDown();
}

// Tab closes every open drop-down.
void GridComboMessageHook(QObject *, QEvent *event, int &)
{
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
        return;
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown())
            p->CloseDropDown();
}

// A window that moves or resizes keeps open drop-downs under their edits.
void GridComboWindowPosHook(QObject *, QEvent *, int &)
{
    for (const QPointer<TGridComboBox> &p : TGridComboBox::LivePickers())
        if (p && p->IsDropDown())
            p->RepositionDropDown();
}

} // namespace

TGridComboBox::TGridComboBox(QWidget *parent) : QLineEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setText(GetLangText(QStringLiteral("展开")));
    connect(drop, &QAction::triggered, this, [this] { DropDownClick(); });
    static const char *tips[4] = {"新建", "编辑", "删除", "搜索更多"};
    for (int i = 0; i < 4; ++i) {
        m_extra[i] = addAction(QIcon(), QLineEdit::TrailingPosition);
        m_extra[i]->setText(GetLangText(QString::fromUtf8(tips[i])));
        m_extra[i]->setToolTip(m_extra[i]->text());
        m_extra[i]->setVisible(false);
        connect(m_extra[i], &QAction::triggered, this, [this, i] { EditButtonClick(i); });
    }
    // Needs the four m_extra actions made by the loop above.
    SetupToolButtons();

    m_dropDown = new TGridComboDropDown(this);
    m_model = new TMemTableModel(this);
    m_dropDown->grid->SetModel(m_model);
    TDataGrid *grid = m_dropDown->grid;
    // A single click just notes the record number; a double click or Enter takes the row.
    connect(grid, &TDataGrid::cellClicked, this, [this](int, int) {
        if (ListReady())
            m_recNo = m_list->RecNo();
    });
    connect(grid, &TDataGrid::cellDoubleClicked, this, [this](int, int) { ChooseCurrentRow(); });
    // A negative column is ignored, so the last real one is kept for CopyCurrentCell, which runs
    // later from the context menu.
    connect(grid, &TDataGrid::mouseCellChanged, this, [this](int, int column) {
        if (column >= 0)
            m_dropDown->mouseColumn = column;
    });
    connect(grid, &TDataGrid::titleClicked, this, [this](int column) {
        if (m_isSort && ListReady() && !m_model->Column(column).field_name.isEmpty())
            m_model->SortByColumn(column);
    });
    // Indexes follow the captions in TGridComboDropDown: create, edit, search, refresh, clear,
    // close. They differ from m_extra, where 2 is delete and 3 is search.
    QPushButton **b = m_dropDown->buttons;
    connect(b[0], &QPushButton::clicked, this, [this] {
        CloseDropDown();
        emit CreateClick(this);
    });
    connect(b[1], &QPushButton::clicked, this, [this] { emit EditClick(this); });
    connect(b[2], &QPushButton::clicked, this, [this] {
        CloseDropDown();
        emit SearchClick(this);
    });
    // The signal goes first, so a directly connected handler can reload or replace the list before
    // it is bound and searched again.
    connect(b[3], &QPushButton::clicked, this, [this] {
        emit RefreshClick(this);
        BindListSource();
    });
    connect(b[4], &QPushButton::clicked, this, [this] { emit ClearClick(this); });
    connect(b[5], &QPushButton::clicked, this, &TGridComboBox::CloseDropDown);
    // Five flags for six buttons: the close button at index 5 has no flag and stays visible.
    for (int i = 0; i < 5; ++i)
        b[i]->setVisible(m_show[i]);
    connect(this, &QLineEdit::textChanged, this, &TGridComboBox::TextChanged);

    QMutexLocker lock(&g_pickersLock);
    // The hooks are shared, so the first picker adds them and later ones just join the list;
    // adding them per picker would register the same functions again.
    if (g_pickers.isEmpty()) {
        AddHookSubscriber(hkWindowPos, &GridComboWindowPosHook);
        AddHookSubscriber(hkMessage, &GridComboMessageHook);
        AddHookSubscriber(hkMouse, &GridComboMouseHook);
    }
    g_pickers.append(this);
}

TGridComboBox::~TGridComboBox()
{
    QMutexLocker lock(&g_pickersLock);
    g_pickers.removeAll(this);
    if (g_pickers.isEmpty()) {
        RemoveHookSubscriber(&GridComboWindowPosHook);
        RemoveHookSubscriber(&GridComboMessageHook);
        RemoveHookSubscriber(&GridComboMouseHook);
    }
}

// Copies the registry under the lock and returns it, so the hooks close or move pickers without
// holding the mutex, which the destructor also needs. The QPointers turn null if a picker dies
// during the walk, hence the null test in each hook.
QList<QPointer<TGridComboBox>> TGridComboBox::LivePickers()
{
    QMutexLocker lock(&g_pickersLock);
    QList<QPointer<TGridComboBox>> out;
    for (TGridComboBox *p : std::as_const(g_pickers))
        out << p;
    return out;
}

QAction *TGridComboBox::ExtraButton(int index) const
{
    return index >= 0 && index < 4 ? m_extra[index] : nullptr;
}

QWidget *TGridComboBox::DropDownWindow() const
{
    return m_dropDown;
}

TDataGrid *TGridComboBox::Grid() const
{
    return m_dropDown->grid;
}

// Compares with the text on the button, which went through GetLangText, so the caption must be the
// translated one; null when none matches.
QPushButton *TGridComboBox::BarButton(const QString &caption) const
{
    for (QPushButton *b : m_dropDown->buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// A null list is passed on to the model too, while RefreshColumns then returns early and leaves
// the columns as they were.
void TGridComboBox::SetListSource(TQMemTable *list)
{
    if (list == m_list)
        return;
    m_list = list;
    m_model->SetTable(list);
    RefreshColumns();
}

void TGridComboBox::SetListFields(const QStringList &v)
{
    m_listFields = v;
    RefreshColumns();
}

void TGridComboBox::SetListNames(const QStringList &v)
{
    m_listNames = v;
    RefreshColumns();
}

void TGridComboBox::SetListWidths(const QStringList &v)
{
    m_listWidths = v;
    RefreshColumns();
}

void TGridComboBox::SetActive(bool v)
{
    m_active = v;
    if (v)
        RefreshColumns();
}

// Index must be 0 to 4, the size of m_show; the SetShow... wrappers in the header pass these
// constants.
void TGridComboBox::SetShow(int index, bool v)
{
    m_show[index] = v;
    m_dropDown->buttons[index]->setVisible(v);
}

bool TGridComboBox::ListReady() const
{
    return m_list && m_list->Active();
}

// Starts a new set-up: columns from an earlier one are dropped, and the sizes come in 96 PPI
// pixels. The grid keeps its old columns until RefreshColumns runs with filled lists.
void TGridComboBox::SetupFields(const QString &listField, const QString &viewField, int width, int height,
                                const QString &keyField)
{
    m_listField = listField;
    m_viewField = viewField;
    m_keyField = keyField;
    m_listFields.clear();
    m_listWidths.clear();
    m_listJMs.clear();
    m_listNames.clear();
    m_gridWidth = ScaleFrom96PPI(width);
    m_gridHeight = ScaleFrom96PPI(height);
}

// Appends to the four lists together so that equal indexes describe one column. The grid is not
// touched here; SetupButtons does that afterwards.
void TGridComboBox::AddColumn(const QString &field, const QString &title, const QString &initialsField,
                              int width)
{
    m_listFields << field;
    m_listNames << title;
    m_listJMs << initialsField;
    m_listWidths << QString::number(width);
}

// Adds a field to search without a column to show. m_listJMs may therefore be longer than the
// other lists, and RefreshColumns leaves it out of its size check.
void TGridComboBox::AddJMField(const QString &field)
{
    m_listJMs << field;
}

void TGridComboBox::SetupButtons(bool showCreate, bool showEdit, bool showSearch, bool showRefresh,
                                 bool showClear, bool initialsPrefix)
{
    RefreshColumns();
    SetActive(true);
    SetShowCreate(showCreate);
    SetShowEdit(showEdit);
    SetShowSearch(showSearch);
    SetShowRefresh(showRefresh);
    SetShowClear(showClear);
    m_jmPrefix = initialsPrefix;
}

void TGridComboBox::SetupToolButtons()
{
    // Create, edit, delete and search glyphs, from the current style.
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                             QStyle::SP_TrashIcon, QStyle::SP_FileDialogContentsView};
    for (int i = 0; i < 4; ++i)
        m_extra[i]->setIcon(style()->standardIcon(icons[i]));
}

void TGridComboBox::BindListSource()
{
    if (m_list && m_model->Table() != m_list)
        m_model->SetTable(m_list);
    LocateCurrent();
}

// Rebuilds the grid's columns from the parallel lists. The setters change one list at a time, so
// sizes can differ in between; the method then returns and the old columns stay until the lists
// match.
void TGridComboBox::RefreshColumns()
{
    if (!m_list || m_listFields.isEmpty() || m_listFields.size() != m_listNames.size() ||
        m_listFields.size() != m_listWidths.size())
        return;
    QList<GridSetInfo> columns;
    for (int i = 0; i < m_listFields.size(); ++i) {
        GridSetInfo c;
        c.field_name = m_listFields[i].toLower();
        c.name = c.display_name = m_listNames[i];
        bool ok = false;
        const int w = m_listWidths[i].toInt(&ok);
        // A width that is not an integer, such as an empty string, becomes 120 before scaling;
        // "80" gives 80.
        c.width = ScaleFrom96PPI(ok ? w : 120);
        c.sequence = c.fix_sequence = c.rec_no = i + 1;
        c.issort = m_isSort;
        columns << c;
    }
    m_model->SetColumns(columns);
    m_dropDown->grid->ApplyColumns();
}

QString TGridComboBox::FilterText() const
{
    return GridComboFilterText(text(), m_viewField, m_listField, m_listJMs);
}

void TGridComboBox::ApplyFilter()
{
    if (!m_list || !m_list->Active())
        return;
    TControlsOff off(m_list);
    m_list->SetFilterOptions(foCaseInsensitive);
    // The condition is swapped while filtering is off, then switched on again with the new text.
    m_list->SetFiltered(false);
    m_list->SetFilter(FilterText());
    m_list->SetFiltered(true);
}

// An edit by the user makes the earlier choice void, so value, bookmark and record number are
// reset. Opening the drop-down is left to keyReleaseEvent.
void TGridComboBox::TextChanged()
{
    if (m_updating || !ListReady())
        return;
    m_editValue.clear();
    m_bookmark = 0;
    ApplyFilter();
    m_recNo = 0;
}

// setText emits textChanged at once, inside the call; the flag makes TextChanged return, so the
// list's filter and m_editValue survive.
void TGridComboBox::SetCaption(const QString &text)
{
    m_updating = true;
    setText(text);
    m_updating = false;
}

// The value is kept only if the lookup gives a non-empty text; a row whose list field is empty
// counts as not found. No ResultClick is sent.
void TGridComboBox::SetEditValue(const QString &v)
{
    const QString t = LookupText(v);
    m_editValue = t.isEmpty() ? QString() : v;
    SetCaption(t);
}

QString TGridComboBox::LookupText(const QString &value) const
{
    if (!m_list || value.isEmpty() || m_viewField.isEmpty() || m_listField.isEmpty() || !m_list->Active())
        return QString();
    const QVariant v = m_list->Lookup(m_viewField, {value}, m_listField);
    return v.isValid() ? v.toString() : QString();
}

void TGridComboBox::LocateCurrent()
{
    if (ListReady() && !m_viewField.isEmpty())
        m_list->Locate(m_viewField, QVariant(text()));
}
