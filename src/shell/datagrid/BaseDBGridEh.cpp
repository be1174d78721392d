/*
 * Joins a memory table, a column model and a grid widget, and turns the widget's signals and paint
 * hooks into optional callbacks for the view. The Add methods only collect declarations in
 * Definitions; the live columns sit in m_model, where columns 0 and 1 are the check and delete
 * columns and the field look-ups start at 2. SetGrid has to run before calls that change the
 * widget, as these do nothing without a grid. The event filter and the context menu record the
 * mouse cell in MouseCol and MouseRow, and the selection callback depends on that record.
 */
#include "shell/datagrid/BaseDBGridEh.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/GridFormat.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/ui/Scaling.h"
#include "core/util/StrUtils.h"
#include "shell/datagrid/BaseMenu.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

namespace
{

// An unknown name returns keep, so the caller decides what it means. Passing an empty alignment
// turns the result into a test for a known name.
Qt::Alignment AlignOf(const QString &alignType, Qt::Alignment keep)
{
    if (alignType == QLatin1String("align_left"))
        return Qt::AlignLeft;
    if (alignType == QLatin1String("align_right"))
        return Qt::AlignRight;
    if (alignType == QLatin1String("align_center"))
        return Qt::AlignHCenter;
    return keep;
}

} // namespace

TBaseDBGridEh::TBaseDBGridEh(QObject *parent)
    : QObject(parent), m_model(new TMemTableModel(this)), m_menu(new TBaseMenu(this)),
      m_columnTable(std::make_unique<TQMemTable>())
{
    // The callback is tested when the menu opens, so the view may set OnPopup at any time after
    // construction.
    m_menu->OnPopup = [this](QObject *) {
        if (OnPopup)
            OnPopup(this);
    };
    m_menu->OnItemClick = [this](const QString &name) { PopupCommand(name); };
    // The field names follow the members of GridSetInfo, such as is_lockWidth, though colours are
    // text here. The fields are only declared; the constructor does not open the table.
    TQMemTable &t = *m_columnTable;
    t.AddField(QStringLiteral("id"), ftInteger);
    for (const char *f : {"moduleno", "name", "field_name", "display_name", "btn_caption"})
        t.AddField(QLatin1String(f), ftWideString, 32);
    for (const char *f : {"is_show", "is_digit", "width", "sequence", "fix_sequence", "rec_no"})
        t.AddField(QLatin1String(f), ftInteger);
    t.AddField(QStringLiteral("align_type"), ftWideString, 32);
    t.AddField(QStringLiteral("font_name"), ftWideString, 64);
    t.AddField(QStringLiteral("bg_color"), ftWideString, 32);
    for (const char *f : {"translate", "showbutton", "showcellbtn", "is_lockWidth", "showdropdown",
                          "textediting", "checkbox", "showdate"})
        t.AddField(QLatin1String(f), ftBoolean);
    t.AddField(QStringLiteral("dateformat"), ftWideString, 32);
    t.AddField(QStringLiteral("issort"), ftBoolean);
    t.AddField(QStringLiteral("selfeild"), ftWideString, 32);
    t.AddField(QStringLiteral("decimal"), ftInteger);
    t.AddField(QStringLiteral("iscount"), ftInteger);
    for (const char *f : {"showlink", "islinkimg", "isdoubleclick"})
        t.AddField(QLatin1String(f), ftBoolean);
    t.AddField(QStringLiteral("titlefontcolor"), ftWideString, 32);
    t.AddField(QStringLiteral("footerfontcolor"), ftWideString, 32);
}

TBaseDBGridEh::~TBaseDBGridEh()
{
    // Runs while grid and model are still joined, before the steps below part them.
    SavePendingWidths();
    if (m_grid) {
        m_grid->viewport()->removeEventFilter(this);
        // These hooks are plain function objects that capture this, so a grid that outlives the
        // helper would call into a destroyed object. The signal connections need no such step,
        // because Qt drops them along with their receiver.
        m_grid->OnGetCellParams = nullptr;
        m_grid->OnGetFooterParams = nullptr;
        m_grid->OnDrawColumnCell = nullptr;
        m_grid->OnDrawTitleCell = nullptr;
        // Only the helper's own model is taken off; one set by other code stays.
        if (m_grid->Model() == m_model)
            m_grid->SetModel(nullptr);
    }
}

// ---------------------------------------------------------------- binding

void TBaseDBGridEh::SetGrid(TDataGrid *grid)
{
    // Binding the same grid twice would double its connections, and one click would be reported
    // twice. Null is ignored, so it cannot be used to unbind.
    if (!grid || grid == m_grid)
        return;
    m_grid = grid;
    grid->SetModel(m_model);
    grid->SetFooterRowHeight(ScaleFrom96PPI(24));
    grid->SetRowHeight(ScaleFrom96PPI(24));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse and wheel events of an item view arrive at its viewport, not at the view itself.
    // Tracking is needed to get move events while no button is held.
    grid->viewport()->installEventFilter(this);
    grid->viewport()->setMouseTracking(true);
    // Called directly because SetEditMode returns early on an unchanged flag, and would skip a
    // grid bound after the mode was chosen.
    ApplyEditMode(m_editMode);

    grid->OnGetCellParams = [this](TCellParams &p) {
        // The check and delete columns, 0 and 1, never reach the view's callback.
        if (p.column < 2 || !OnGetCellParams)
            return;
        // A date column's own step blanks "1900-01-01" and raises nothing.
        if (p.column < m_model->columnCount() && m_model->Column(p.column).showdate)
            return;
        OnGetCellParams(p);
    };
    grid->OnDrawColumnCell = [this](QPainter *painter, const QRect &rect, const TCellParams &p) {
        if (OnDrawColumnCell)
            OnDrawColumnCell(painter, rect, p);
    };
    grid->OnDrawTitleCell = [this](QPainter *painter, const QRect &rect, int column) {
        if (OnDrawTitleCell && column >= 0 && column < m_model->columnCount())
            OnDrawTitleCell(painter, rect, column);
    };
    grid->OnGetFooterParams = [this](int column, QString &text) {
        if (OnGetFooterParams)
            OnGetFooterParams(column, text);
    };
    connect(grid, &TDataGrid::titleClicked, this, &TBaseDBGridEh::onTitleClicked);
    // Ticking the title needs an open table, whereas the cell handler below does not test for one.
    connect(grid, &TDataGrid::titleCheckClicked, this, [this] {
        if (HasData() && OnCheckColumnClick)
            OnCheckColumnClick();
    });
    connect(grid, &TDataGrid::cellDoubleClicked, this, &TBaseDBGridEh::onDoubleClick);
    connect(grid, &TDataGrid::linkClicked, this, &TBaseDBGridEh::onLinkClicked);
    connect(grid, &TDataGrid::checkCellClicked, this, [this](int) {
        if (OnCheckColumnClick)
            OnCheckColumnClick();
        // Follows the callback, so that the mark can take in ticks the handler changed.
        if (m_grid)
            m_grid->RefreshCheckMark();
    });
    connect(grid, &TDataGrid::deleteClicked, this, [this](int) {
        if (OnDeleteClick)
            OnDeleteClick(1);
    });
    connect(grid, &TDataGrid::editButtonClicked, this, [this](int) {
        if (OnEditButtonClick)
            OnEditButtonClick(this);
    });
    connect(grid, &TDataGrid::dropDownClicked, this, [this](int) {
        if (OnDropDownClick)
            OnDropDownClick(this);
    });
    connect(grid, &TDataGrid::cellButtonClicked, this, [this](int, int column) {
        if (OnCellButtonClick)
            OnCellButtonClick(fieldOfGridColumn(column));
    });
    connect(grid, &TDataGrid::selectionChangedByUser, this, [this] {
        if (!HasData() || !OnSelectionChanged)
            return;
        // MouseCol counts from 1, and 0 means no cell. With the check column shown the limit is 1,
        // so a click in it is ignored and MouseCol 2 passes; with it hidden only 0 is dropped. The
        // field test also drops a column named checked, in whatever case.
        const int limit = m_checkColumnVisible ? 1 : 0;
        if (MouseCol > limit &&
            fieldOfGridColumn(MouseCol - 1).compare(QLatin1String("checked"), Qt::CaseInsensitive) != 0)
            OnSelectionChanged(this);
    });
    connect(grid, &TDataGrid::footerPainted, this, [this](int column, const QRect &rect) {
        if (OnDrawFooterCell)
            OnDrawFooterCell(column, rect);
    });
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_grid)
            return;
        // The event filter leaves out right-button presses, so the cell is recorded here, before
        // the menu opens and its commands need it. Index row 3, column 2 gives MouseRow 4 and
        // MouseCol 3; outside the cells both are 0.
        const QModelIndex i = m_grid->indexAt(pos);
        MouseCol = i.isValid() ? i.column() + 1 : 0;
        MouseRow = i.isValid() ? i.row() + 1 : 0;
        MouseX = pos.x();
        MouseY = pos.y();
        // The position is in viewport coordinates, hence the mapping through the viewport. An
        // empty menu is not shown.
        if (!m_menu->PopupMenu()->actions().isEmpty())
            m_menu->PopupMenu()->popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

void TBaseDBGridEh::SetDataSet(TQMemTable *table)
{
    m_model->SetTable(table);
    if (m_grid)
        m_grid->ApplyColumns();
}

TQMemTable *TBaseDBGridEh::DataSet() const
{
    return m_model->Table();
}

bool TBaseDBGridEh::HasData() const
{
    return m_grid && m_model->Table() && m_model->Table()->Active();
}

void TBaseDBGridEh::BindDataSet(TQMemTable *dataset, bool reattach)
{
    // HasData looks at the table the model holds now, not at the one passed in. A new table is
    // attached only while the current one is open.
    if (reattach && HasData())
        SetDataSet(dataset);
    // An open table without rows is closed. If it is the bound one, HasData turns false, and
    // sorting, the title tick and the selection callback fall silent.
    if (dataset && dataset->Active() && dataset->RecordCount() == 0)
        dataset->Close();
}

void TBaseDBGridEh::FillFrom(TQMemTable *source, TQMemTable *target)
{
    if (!source || !target)
        return;
    CopyRecords(target, source, false, false);
    if (target->Active())
        target->First();
    // With reattach false the model keeps its table; the call serves only to close a target that
    // received no rows.
    BindDataSet(target, false);
}

// ---------------------------------------------------------------- declarations

void TBaseDBGridEh::addDefinition(GridSetInfo info, const QString &callerName)
{
    info.display_name = info.name;
    Definitions << info;
    // The first declaration of a name stays in this map, while Definitions keeps them all and
    // Definition searches from the end. For "score" declared twice, the map holds the first and
    // Definition finds the second.
    if (!DefinitionsByField.contains(callerName))
        DefinitionsByField.insert(callerName, info);
}

namespace
{
// What every kind of declared column sets.
GridSetInfo ColumnDefinition(const QString &fieldName, const QString &title, int width, int visible,
                             bool textEditing, bool translate, TColor titleFontColor, TColor footerFontColor)
{
    GridSetInfo d;
    // Stored in lower case, whereas DefinitionsByField is keyed by the name just as the caller
    // wrote it.
    d.field_name = fieldName.toLower();
    d.name = GetLangText(title);
    // Widths are declared for 96 PPI and stored scaled, so later code can hand them to the grid as
    // they are. A width of 100 is kept as 150 at 144 PPI.
    d.width = ScaleFrom96PPI(width);
    d.is_show = visible;
    d.textediting = textEditing;
    d.translate = translate;
    d.titlefontcolor = titleFontColor;
    d.footerfontcolor = footerFontColor;
    return d;
}
} // namespace

void TBaseDBGridEh::AddColumn(const QString &fieldName, const QString &title, int width, int visible,
                              bool textEditing, bool showButton, bool translate, TColor titleFontColor,
                              TColor footerFontColor, const QString &alignType)
{
    GridSetInfo d = ColumnDefinition(fieldName, title, width, visible, textEditing, translate, titleFontColor,
                                     footerFontColor);
    d.align_type = alignType;
    d.showbutton = showButton;
    addDefinition(d, fieldName);
}

void TBaseDBGridEh::AddColumnEx(const QString &fieldName, const QString &title, int width, int visible,
                                int decimals, int iscount, bool textEditing, bool translate, bool lockWidth,
                                bool showButton, bool showDropDown, TColor titleFontColor,
                                TColor footerFontColor, const QString &alignType)
{
    GridSetInfo d = ColumnDefinition(fieldName, title, width, visible, textEditing, translate, titleFontColor,
                                     footerFontColor);
    d.is_digit = 1;
    d.align_type = alignType;
    d.is_lockWidth = lockWidth;
    d.showbutton = showButton;
    d.showdropdown = showDropDown;
    d.decimal = decimals;
    d.iscount = iscount;
    addDefinition(d, fieldName);
}

void TBaseDBGridEh::AddCheckColumn(const QString &fieldName, const QString &title, int width, int visible,
                                   bool textEditing, bool translate, TColor titleFontColor,
                                   TColor footerFontColor)
{
    GridSetInfo d = ColumnDefinition(fieldName, title, width, visible, textEditing, translate, titleFontColor,
                                     footerFontColor);
    d.checkbox = true;
    addDefinition(d, fieldName);
}

void TBaseDBGridEh::AddHoursColumn(const QString &fieldName, const QString &title, int width)
{
    AddColumn(fieldName, title, width, 1, false, false, false, clNone, clNone, QStringLiteral("align_right"));
    // AddColumn has already put a copy into the map, so the changes made here to the list entry
    // must be written there as well. Unlike addDefinition, that assignment overwrites, so a
    // repeated hours column replaces the earlier map entry.
    GridSetInfo &g = Definitions.last();
    g.is_digit = 1;
    g.blankzero = true;
    g.decimal = -1;
    DefinitionsByField[fieldName] = g;
}

GridSetInfo *TBaseDBGridEh::Definition(const QString &fieldName)
{
    // The result points into Definitions, so it must not be kept across another Add call, which
    // may move the list's storage. Changes made through it do not reach the copy in
    // DefinitionsByField.
    for (int i = int(Definitions.size()) - 1; i >= 0; --i) {
        if (SameTextTrim(Definitions.at(i).field_name, fieldName))
            return &Definitions[i];
    }
    return nullptr;
}

void TBaseDBGridEh::AddPopupItem(const QString &caption, const QString &name, bool separatorAfter)
{
    m_menu->AddItem(caption, name, separatorAfter);
}

// ---------------------------------------------------------------- options

void TBaseDBGridEh::SetEditMode(bool on)
{
    if (on == m_editMode)
        return;
    m_editMode = on;
    ApplyEditMode(on);
}

void TBaseDBGridEh::ApplyEditMode(bool on)
{
    if (m_grid)
        m_grid->SetEditMode(on);
}

void TBaseDBGridEh::SetCheckColumnVisible(bool on)
{
    if (on == m_checkColumnVisible)
        return;
    m_checkColumnVisible = on;
    // Before there is a grid with columns only the flag is kept. Afterwards the model's column and
    // the widget are changed together, so that they agree on what is shown.
    if (m_grid && m_model->columnCount() > 0) {
        GridSetInfo info = m_model->Column(0);
        info.is_show = on ? 1 : 0;
        m_model->SetColumn(0, info);
        m_grid->setColumnHidden(0, !on);
    }
}

void TBaseDBGridEh::SetDeleteColumnVisible(bool on)
{
    if (on == m_deleteColumnVisible)
        return;
    m_deleteColumnVisible = on;
    if (m_grid && m_model->columnCount() > 1) {
        GridSetInfo info = m_model->Column(1);
        info.is_show = on ? 1 : 0;
        m_model->SetColumn(1, info);
        m_grid->setColumnHidden(1, !on);
        // On showing, the column goes back to the width stored in the model.
        if (on)
            m_grid->setColumnWidth(1, info.width);
    }
}

// ---------------------------------------------------------------- columns

QString TBaseDBGridEh::fieldOfGridColumn(int column) const
{
    return m_grid ? m_grid->ColumnFieldName(column) : QString();
}

int TBaseDBGridEh::FindColumn(const QString &fieldName) const
{
    // Scans the live model from the first data column, so it sees column changes at once.
    for (int c = 2; c < m_model->columnCount(); ++c) {
        if (SameTextTrim(m_model->Column(c).field_name, fieldName))
            return c;
    }
    return -1;
}

int TBaseDBGridEh::FindFieldColumn(const QString &fieldName) const
{
    // Reads the index from the last rebuildFieldIndex, so columns changed since then are not
    // reflected, unlike in FindColumn. A missing field gives -1.
    return FieldColumns.value(fieldName.toLower(), -1);
}

bool TBaseDBGridEh::IsColumnAt(const QString &fieldName, const TCellParams &params) const
{
    const int c = FindFieldColumn(fieldName);
    // Without the first test a missing field, -1, would match params that carry column -1.
    return c >= 0 && c == params.column;
}

void TBaseDBGridEh::SetColumnVisible(const QString &fieldName, bool visible)
{
    const int c = FindColumn(fieldName);
    if (c < 0 || !m_grid)
        return;
    GridSetInfo info = m_model->Column(c);
    info.is_show = visible ? 1 : 0;
    m_model->SetColumn(c, info);
    m_grid->setColumnHidden(c, !visible);
    // The stored width is used only when the column has none, so a width the user dragged survives
    // hiding and showing.
    if (visible && m_grid->columnWidth(c) == 0)
        m_grid->setColumnWidth(c, info.width);
}

void TBaseDBGridEh::SetColumnFooterFormat(const QString &fieldName, const QString &text,
                                          const QString &alignType, const QColor &fontColor, int fontSize,
                                          bool bold)
{
    const int c = FindColumn(fieldName);
    if (c < 0 || !m_grid)
        return;
    // The look is read, changed and set back as a whole, which keeps the settings not named here.
    TGridColumnLook look = m_grid->ColumnLook(c);
    look.footerKind = TFooterKind::Static;
    look.footerText = text;
    // An unknown alignment name gives an empty value, and the footer then keeps the alignment it
    // had.
    const Qt::Alignment a = AlignOf(alignType, Qt::Alignment());
    if (a) {
        look.footerAlign = a;
        look.hasFooterAlign = true;
    }
    look.footerFontColor = fontColor;
    look.footerFontSize = fontSize;
    look.footerBold = bold;
    m_grid->SetColumnLook(c, look);
}

void TBaseDBGridEh::SetColumnCellFormat(const QString &fieldName, bool wordWrap, const QString &alignType,
                                        const QString &verticalAlign, const QColor &fontColor, int fontSize,
                                        bool bold)
{
    const int c = FindColumn(fieldName);
    if (c < 0 || !m_grid)
        return;
    TGridColumnLook look = m_grid->ColumnLook(c);
    look.wordWrap = wordWrap;
    // Horizontal alignment belongs to the model's column, while the vertical one is part of the
    // look. An unknown name leaves either unchanged.
    if (AlignOf(alignType, Qt::Alignment())) {
        GridSetInfo info = m_model->Column(c);
        info.align_type = alignType;
        m_model->SetColumn(c, info);
    }
    if (verticalAlign == QLatin1String("align_top"))
        look.verticalAlign = Qt::AlignTop;
    else if (verticalAlign == QLatin1String("align_bottom"))
        look.verticalAlign = Qt::AlignBottom;
    else if (verticalAlign == QLatin1String("align_center"))
        look.verticalAlign = Qt::AlignVCenter;
    look.fontColor = fontColor;
    // The column's font starts as a copy of the grid's, once. After a call with size 12, a second
    // call with size 0 keeps the 12 and sets only the bold flag.
    if (!look.hasFont) {
        look.font = m_grid->font();
        look.hasFont = true;
    }
    if (fontSize > 0)
        look.font.setPointSize(fontSize);
    look.font.setBold(bold);
    m_grid->SetColumnLook(c, look);
}

void TBaseDBGridEh::StyleFooter(int column, double value, double centreValue)
{
    if (!m_grid || column < 0)
        return;
    TGridColumnLook look = m_grid->ColumnLook(column);
    look.footerColor = QColor(0xFF, 0xFB, 0xF0);
    look.footerFontSize = 10;
    look.footerBold = true;
    // The footer is centred only on an exact match, for instance 0 against 0; otherwise its
    // alignment is left as it stands.
    if (value == centreValue) {
        look.footerAlign = Qt::AlignHCenter;
        look.hasFooterAlign = true;
    }
    m_grid->SetColumnLook(column, look);
}

QString TBaseDBGridEh::GetCurrentFieldName() const
{
    if (!m_grid)
        return {};
    return fieldOfGridColumn(m_grid->CurrentColumn());
}

void TBaseDBGridEh::ClearCheckAllMark()
{
    if (m_grid && m_model->columnCount() > 0)
        m_grid->ClearCheckAllMark();
}

void TBaseDBGridEh::BlankZeroText(QObject *, TCellParams &params)
{
    // Clears only the text in params; the table is not touched.
    if (IsBlankZeroText(params.text))
        params.text.clear();
}

void TBaseDBGridEh::rebuildFieldIndex()
{
    FieldColumns.clear();
    for (int c = 2; c < m_model->columnCount(); ++c) {
        const QString f = m_model->Column(c).field_name.toLower();
        // The first column of a repeated field wins, and case is ignored: fields id, name, ID at
        // columns 2, 3, 4 map id to 2.
        if (!FieldColumns.contains(f))
            FieldColumns.insert(f, c);
    }
    if (m_grid)
        m_grid->RecomputeFooters();
}

// ---------------------------------------------------------------- events

void TBaseDBGridEh::onTitleClicked(int column)
{
    if (!HasData() || !TitleSort || column < 2 || column >= m_model->columnCount())
        return;
    // A column with no matching field in the table has nothing to sort by.
    if (m_model->FieldIndexOfColumn(column) < 0)
        return;
    const QString field = m_model->Column(column).field_name;
    // SortFieldMap lets a view sort by something other than the shown field; a field without an
    // entry passes the map's default value.
    m_model->SortByColumn(column, SortFieldMap.value(field));
}

void TBaseDBGridEh::onDoubleClick(int row, int column)
{
    if (!m_grid || row < 0 || column < 1)
        return;
    if (column == m_model->columnCount() - 1 && m_deleteColumnVisible)
        return;
    if (column < 2)
        return;
    const GridSetInfo &info = m_model->Column(column);
    // A link column never raises OnCellDblClick. Its double click follows the link only when
    // isdoubleclick is set; otherwise the single click in onLinkClicked does that.
    if (info.showlink) {
        if (info.isdoubleclick && OnLinkClick)
            OnLinkClick(column);
        return;
    }
    // Columns with a cell button have a click callback of their own, so a double click there is
    // not reported as one on the row.
    if (m_grid->ColumnLook(column).cellButton)
        return;
    if (OnCellDblClick)
        OnCellDblClick();
}

void TBaseDBGridEh::onLinkClicked(int, int column, bool doubleClick)
{
    // The counterpart of onDoubleClick: it takes single clicks on links not marked isdoubleclick,
    // so one link never fires through both paths.
    if (doubleClick || column < 2 || column >= m_model->columnCount())
        return;
    const GridSetInfo &info = m_model->Column(column);
    if (info.showlink && !info.isdoubleclick && OnLinkClick)
        OnLinkClick(column);
}

bool TBaseDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = me->position().toPoint();
            const bool press = event->type() == QEvent::MouseButtonPress;
            if (press && me->button() != Qt::LeftButton)
                return false;
            // Moves are recorded only while a table is open, but a left press is recorded in
            // either case, so a click outside the cells resets MouseCol and MouseRow to 0.
            if (HasData() || press) {
                const QModelIndex i = m_grid->indexAt(pos);
                MouseCol = i.isValid() ? i.column() + 1 : 0;
                MouseRow = i.isValid() ? i.row() + 1 : 0;
                MouseX = pos.x();
                MouseY = pos.y();
            }
            // Comes after the position update, so the handler can already read the pressed cell
            // from MouseCol and MouseRow.
            if (press && OnMouseDown)
                OnMouseDown(me->modifiers(), pos.x(), pos.y());
        } else if (event->type() == QEvent::Wheel && OnMouseWheel) {
            // Qt reports eighths of a degree, so one notch of a common wheel is 120, positive when
            // turned away from the user.
            OnMouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        }
    }
    // False lets the grid handle the event as well; true would stop selection and scrolling.
    return false;
}
