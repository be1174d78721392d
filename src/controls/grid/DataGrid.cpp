/*
 * Shows a TMemTableModel in a table view and keeps view, model, header and footer strip in step.
 * Model signals, wired in SetModel, mark the footer texts dirty, refresh the title check mark or
 * move the cursor. Cursor moves by the user go back to the model, and m_syncingCurrent breaks the
 * loop between the two. The model's GridSetInfo and the grid's own TGridColumnLook together pick a
 * column's delegate, and CellParams merges them again for each cell that is painted, with a hook
 * having the last word.
 */
#include "controls/grid/DataGrid.h"

#include "controls/grid/GridDelegate.h"
#include "controls/grid/GridFontText.h"
#include "controls/grid/GridFooter.h"
#include "controls/grid/GridHeader.h"
#include "core/data/GridFormat.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace
{

// The first match wins, from the most special kind to the plainest, so a numeric field shown as a
// link becomes Link and does without the right-aligned editor that Number gets. For links and
// buttons it is enough that either the look or the model's column asks for it.
TCellKind KindOf(const GridSetInfo &c, const TGridColumnLook &look, bool numeric)
{
    if (c.kind == TGridColumnKind::Check || c.checkbox)
        return TCellKind::Check;
    if (c.kind == TGridColumnKind::Delete)
        return TCellKind::Delete;
    if (look.link || c.showlink)
        return TCellKind::Link;
    if (look.cellButton || c.showcellbtn)
        return TCellKind::CellButton;
    if (look.alwaysShowEditButton || c.showbutton || c.showdropdown)
        return TCellKind::EditButton;
    if (c.showdate)
        return TCellKind::Date;
    if (numeric || c.is_digit == 1)
        return TCellKind::Number;
    return TCellKind::Text;
}

} // namespace

TDataGrid::TDataGrid(QWidget *parent) : QTableView(parent)
{
    m_header = new TGridHeader(this);
    setHorizontalHeader(m_header);
    m_footer = new TGridFooter(this);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    verticalHeader()->setMinimumWidth(28);
    setWordWrap(false);
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAlternatingRowColors(false);
    // No model is set yet, so this only puts the view into whole-row selection without edit
    // triggers.
    SetEditMode(false);
    connect(m_header, &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] { placeFooter(); });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // With 2 of 5 rows ticked the mark is off, so a click ticks all; once the mark is on, a
        // click clears them. The ticks change before the signals go out, so listeners find the new
        // state. A check column's title sends titleCheckClicked first and titleClicked after it.
        if (m_model && logical >= 0 && logical < m_model->columnCount() &&
            m_model->Column(logical).kind == TGridColumnKind::Check) {
            if (m_model->HasCheckedField())
                m_model->SetAllChecked(!TitleCheckMark());
            emit titleCheckClicked();
        }
        emit titleClicked(logical);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_footer->update(); });
    setAccessibleName(QStringLiteral("数据表格"));
}

TDataGrid::~TDataGrid() = default;

// ---------------------------------------------------------------- model

void TDataGrid::SetModel(TMemTableModel *model)
{
    // One of the slots is a lambda, which cannot be named in a disconnect, so the connection
    // handles are kept and released here. Otherwise a replaced model that lives on would still
    // drive this grid.
    for (const auto &c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    // The base view connects to the model here, ahead of the connections below, so on a reset it
    // has already dropped its old indexes when onModelReset runs.
    setModel(model);
    if (m_model) {
        auto dirty = [this] {
            m_footersDirty = true;
            m_footer->update();
        };
        m_modelConnections
            << connect(m_model, &QAbstractItemModel::modelReset, this, &TDataGrid::onModelReset)
            << connect(m_model, &QAbstractItemModel::dataChanged, this, dirty)
            << connect(m_model, &QAbstractItemModel::rowsInserted, this, dirty)
            << connect(m_model, &QAbstractItemModel::rowsRemoved, this, dirty)
            << connect(m_model, &TMemTableModel::currentRowChanged, this, &TDataGrid::onCurrentRowFromModel)
            << connect(m_model, &TMemTableModel::checksChanged, this, &TDataGrid::onChecksChanged)
            << connect(m_model, &TMemTableModel::columnsChanged, this, &TDataGrid::ApplyColumns);
    }
    ApplyColumns();
    onModelReset();
}

int TDataGrid::ColumnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

// The reference is good only until the list grows, so don't hold it across a call for a higher
// column. A change made through it repaints nothing and picks no new delegate; SetColumnLook does
// both.
TGridColumnLook &TDataGrid::ColumnLook(int column)
{
    if (column >= m_looks.size())
        m_looks.resize(column + 1);
    return m_looks[qMax(0, column)];
}

// A column outside the list gets a shared default look, so callers can read without checking and
// the list does not grow.
const TGridColumnLook &TDataGrid::ColumnLook(int column) const
{
    static const TGridColumnLook none;
    return (column >= 0 && column < m_looks.size()) ? m_looks.at(column) : none;
}

void TDataGrid::SetColumnLook(int column, const TGridColumnLook &look)
{
    if (column < 0)
        return;
    // The look has to be stored first, because the steps below read it back through ColumnLook.
    ColumnLook(column) = look;
    applySizeLimits(column);
    syncDelegates();
    m_footersDirty = true;
    viewport()->update();
    m_header->viewport()->update();
    m_footer->update();
}

void TDataGrid::applySizeLimits(int column)
{
    const TGridColumnLook &look = ColumnLook(column);
    int w = columnWidth(column);
    // With limits 50 and 120, a width of 30 becomes 50 and one of 200 becomes 120. The maximum is
    // tested last, so it wins if the two contradict each other. A limit of 0 is skipped.
    if (look.minWidth > 0 && w < look.minWidth)
        w = look.minWidth;
    if (look.maxWidth > 0 && w > look.maxWidth)
        w = look.maxWidth;
    if (w != columnWidth(column))
        setColumnWidth(column, w);
    // Equal limits leave no room to resize, so the user cannot drag such a column.
    const bool fixed = look.minWidth > 0 && look.minWidth == look.maxWidth;
    m_header->setSectionResizeMode(column, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
}

// Widths go back to those of the model, then into the look's limits: a model width of 300 with a
// maximum of 120 gives 120. The list of looks only grows here, so looks set before the model
// arrived are kept.
void TDataGrid::ApplyColumns()
{
    const int n = ColumnCount();
    if (m_looks.size() < n)
        m_looks.resize(n);
    for (int c = 0; c < n; ++c) {
        const GridSetInfo &info = m_model->Column(c);
        setColumnHidden(c, !info.Visible());
        setColumnWidth(c, info.width);
        applySizeLimits(c);
    }
    syncDelegates();
    m_header->updateGeometry();
    m_footersDirty = true;
    m_footer->update();
}

// A delegate's kind is fixed when it is made, so a column whose kind changed needs a new one. The
// view does not own its delegates, hence the delete here. Columns of unchanged kind keep theirs,
// which makes repeated calls cheap.
void TDataGrid::syncDelegates()
{
    const int n = ColumnCount();
    while (m_delegates.size() < n)
        m_delegates << nullptr;
    const TQMemTable *table = m_model ? m_model->Table() : nullptr;
    for (int c = 0; c < n; ++c) {
        // A column without a field gives a negative index and counts as not numeric, as does every
        // column while there is no table.
        const int field = m_model->FieldIndexOfColumn(c);
        const bool numeric = table && field >= 0 && IsNumericFieldType(table->Field(field)->DataType());
        const TCellKind kind = KindOf(m_model->Column(c), ColumnLook(c), numeric);
        if (!m_delegates.at(c) || m_delegates.at(c)->Kind() != kind) {
            delete m_delegates.at(c);
            m_delegates[c] = new TGridDelegate(this, kind);
            setItemDelegateForColumn(c, m_delegates.at(c));
        }
    }
}

QString TDataGrid::ColumnFieldName(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return {};
    return m_model->headerData(column, Qt::Horizontal, TMemTableModel::FieldNameRole).toString();
}

int TDataGrid::ColumnOfField(const QString &fieldName) const
{
    return m_model ? m_model->ColumnOfField(fieldName) : -1;
}

int TDataGrid::CurrentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

// ---------------------------------------------------------------- options

void TDataGrid::SetEditMode(bool on)
{
    m_editMode = on;
    if (m_model)
        m_model->SetEditable(on);
    // Editing works on one cell at a time, so only that cell is selected; otherwise whole rows
    // are, and several of them at once.
    if (on) {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void TDataGrid::SetDrawCellFrames(bool on, int width)
{
    m_drawFrames = on;
    m_frameWidth = width;
    viewport()->update();
    m_footer->update();
}

void TDataGrid::SetRowHeight(int height)
{
    m_rowHeight = qMax(8, height);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    m_header->updateGeometry();
}

void TDataGrid::SetFooterVisible(bool on)
{
    m_footerVisible = on;
    placeFooter();
}

void TDataGrid::SetFooterRowHeight(int height)
{
    m_footerHeight = qMax(8, height);
    placeFooter();
}

// ---------------------------------------------------------------- title check mark

void TDataGrid::SetCheckTotalOverride(bool on, int total)
{
    // The total is stored even when the override is off, but RefreshCheckMark reads it only while
    // it is on.
    m_checkTotalOverride = on;
    m_checkTotal = total;
    RefreshCheckMark();
}

bool TDataGrid::TitleCheckMark() const
{
    return m_checkMark;
}

// Only the mark goes; the ticks in the model stay. The next RefreshCheckMark works it out from the
// ticks again and may bring it back.
void TDataGrid::ClearCheckAllMark()
{
    m_checkMark = false;
    m_header->viewport()->update();
}

void TDataGrid::RefreshCheckMark()
{
    bool mark = false;
    if (m_model && m_model->HasCheckedField()) {
        const int ticked = m_model->CheckedCount();
        const int total = m_checkTotalOverride ? m_checkTotal : m_model->Table()->RecordCount();
        // An empty table has 0 ticks of 0 rows, which must not count as all ticked, hence the
        // first test. With 3 ticks and 3 rows the mark is on; with an overriding total of 10 it
        // stays off.
        mark = ticked > 0 && ticked == total;
    }
    if (mark != m_checkMark) {
        m_checkMark = mark;
        m_header->viewport()->update();
    }
}

void TDataGrid::onChecksChanged()
{
    RefreshCheckMark();
}

// ---------------------------------------------------------------- footer

void TDataGrid::RecomputeFooters()
{
    // Without a model the count is 0, so the loop that reads the model does not run.
    const int n = ColumnCount();
    m_footerTexts.resize(n);
    for (int c = 0; c < n; ++c) {
        const TGridColumnLook &look = ColumnLook(c);
        QString text;
        if (look.footerKind == TFooterKind::Static) {
            text = look.footerText;
        } else if (look.footerKind == TFooterKind::Sum) {
            // Adding 0.1 and 0.2 and taking off 0.3 leaves about 5.6e-17 instead of 0, which would
            // otherwise be shown as a sum.
            const double sum = m_model->ColumnSum(c);
            // A sum that is zero up to rounding shows blank.
            if (!(std::fabs(sum) < 1e-8))
                text = FormatByDisplayFormat(sum, look.footerFormat);
        }
        // The hook runs for every column, also those with no footer of their own, and can fill in
        // or replace the text. It is called when texts are recomputed, not at each repaint, so a
        // hook that relies on outside values needs RecomputeFooters when they change.
        if (OnGetFooterParams)
            OnGetFooterParams(c, text);
        m_footerTexts[c] = text;
    }
    m_footersDirty = false;
}

QString TDataGrid::FooterText(int column) const
{
    // Sums are worked out on the first read after a change, so a run of model signals costs one
    // pass over the columns rather than one for each signal. The cast is needed because reading
    // fills the cache.
    if (m_footersDirty && m_model)
        const_cast<TDataGrid *>(this)->RecomputeFooters();
    return column >= 0 && column < m_footerTexts.size() ? m_footerTexts.at(column) : QString();
}

void TDataGrid::placeFooter()
{
    // The table view keeps the left and top margins for its headers.
    QMargins m = viewportMargins();
    m.setBottom(m_footerVisible ? m_footerHeight : 0);
    // New margins resize the viewport, which leads back here through updateGeometries. Setting
    // them only when they differ ends that loop.
    if (viewportMargins() != m)
        setViewportMargins(m);
    m_footer->setVisible(m_footerVisible);
    if (!m_footerVisible)
        return;
    // The strip starts under the row numbers and ends with the viewport. With a viewport from x 40
    // to 339 and a vertical header 40 wide, left is 0 and the width 339 - 0 + 1 = 340. Since
    // bottom() is the last line inside the viewport, the strip starts one below it.
    const QRect vp = viewport()->geometry();
    const int left = verticalHeader()->isVisible() ? vp.left() - verticalHeader()->width() : vp.left();
    m_footer->setGeometry(left, vp.bottom() + 1, vp.right() - left + 1, m_footerHeight);
    m_footer->update();
}

void TDataGrid::updateGeometries()
{
    // The base class sets the margins for its headers alone, so the footer's bottom margin has to
    // be put back afterwards.
    QTableView::updateGeometries();
    placeFooter();
}

void TDataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer follows the columns, so only sideways scrolling moves it.
    if (dx != 0)
        m_footer->update();
}

// ---------------------------------------------------------------- cells

TCellParams TDataGrid::CellParams(int row, int column) const
{
    // Later sources override earlier ones: grid font, then the model's column settings, then the
    // look, then the hook. Colours left invalid mean that the delegate keeps the grid's own. A
    // column outside the model returns early, before the hook is called.
    TCellParams cp;
    cp.row = row;
    cp.column = column;
    cp.font = font();
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return cp;
    const GridSetInfo &info = m_model->Column(column);
    const TGridColumnLook &look = ColumnLook(column);
    cp.fieldName = ColumnFieldName(column);
    cp.text = m_model->DisplayText(row, column);
    if (look.hasFont) {
        cp.font = look.font;
    } else if (!info.font_name.isEmpty()) {
        QColor c;
        TextToFont(info.font_name, cp.font, c, true);
        // A stored colour equal to the normal text colour is not taken as a choice, so foreground
        // stays invalid and a link, for one, can still get its blue.
        if (c.isValid() && c != palette().color(QPalette::WindowText))
            cp.foreground = c;
    }
    if (look.fontColor.isValid())
        cp.foreground = look.fontColor;
    if (look.background.isValid())
        cp.background = look.background;
    else if (!info.bg_color.isEmpty())
        cp.background = TColorToQColor(TextToColor(info.bg_color));
    // The horizontal part comes from the model and the vertical part from the look: right and
    // centred in the model with a look of AlignTop gives right and top.
    const int align = m_model->index(row, column).data(Qt::TextAlignmentRole).toInt();
    cp.alignment = (Qt::Alignment(align) & Qt::AlignHorizontal_Mask) | look.verticalAlign;
    cp.wordWrap = look.wordWrap;
    const bool hasRows =
        m_model->Table() && m_model->Table()->Active() && m_model->Table()->RecordCount() > 0;
    // With -1 the delegate draws neither icon nor cross, so a row shown while the table has no
    // records offers nothing to delete.
    if (info.kind == TGridColumnKind::Delete)
        cp.imageIndex = hasRows ? 0 : -1;
    else if (look.linkImage)
        cp.imageIndex = 0;
    cp.selected = selectionModel() && selectionModel()->isSelected(m_model->index(row, column));
    // Runs last, so its changes to any of the values stand.
    if (OnGetCellParams)
        OnGetCellParams(cp);
    return cp;
}

QList<int> TDataGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // The selection lists cells, not rows: two selected rows in a grid of six columns give twelve
    // indexes. Each row is taken once, and the sort is needed because the indexes come in the
    // order of selection.
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (!rows.contains(i.row()))
            rows << i.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---------------------------------------------------------------- cursor

void TDataGrid::onModelReset()
{
    // New rows keep the columns as the user sized them; only the cell
    // kinds may change with the table's fields.
    if (m_model && m_delegates.size() != m_model->columnCount())
        ApplyColumns();
    else if (m_model)
        syncDelegates();
    // Sums, check mark and cursor all depend on the rows. The cursor comes last, when columns and
    // delegates are in place.
    m_footersDirty = true;
    m_footer->update();
    RefreshCheckMark();
    if (m_model)
        onCurrentRowFromModel(m_model->CurrentRow());
}

void TDataGrid::onCurrentRowFromModel(int row)
{
    // While the flag is set, the move started in this grid, either here or in currentChanged, and
    // must not be answered with another.
    if (!m_model || m_syncingCurrent)
        return;
    m_syncingCurrent = true;
    if (row >= 0 && row < m_model->rowCount()) {
        int column = currentIndex().isValid() ? currentIndex().column() : -1;
        // The cursor keeps its column if that is visible; otherwise it goes to the first visible
        // one. With columns 0 and 1 hidden that is column 2. The loop stops at the last column
        // even if all are hidden.
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && isColumnHidden(column))
                ++column;
        }
        const QModelIndex i = m_model->index(row, column);
        // Outside edit mode the whole row has to be selected, as a click by the user would do. The
        // set flag stops currentChanged from writing the row back and selectionChanged from
        // reporting a user's choice.
        selectionModel()->setCurrentIndex(i, m_editMode ? QItemSelectionModel::ClearAndSelect
                                                        : QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        scrollTo(i);
    }
    m_syncingCurrent = false;
}

void TDataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a change of row concerns the model, so moves within a row are not passed on. Without a
    // previous cell its row is -1, so a first move to row 0 still counts. The flag keeps the
    // model's answer from moving the view again.
    if (m_model && !m_syncingCurrent && current.isValid() && current.row() != previous.row()) {
        m_syncingCurrent = true;
        m_model->SetCurrentRow(current.row());
        m_syncingCurrent = false;
    }
}

void TDataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Selections that merely follow the model's current row are not reported.
    if (!m_syncingCurrent)
        emit selectionChangedByUser();
}

// ---------------------------------------------------------------- mouse and keys

void TDataGrid::mousePressEvent(QMouseEvent *event)
{
    // The cell is looked up before the base class handles the press, which may scroll the view.
    // mouseCellChanged goes out first, but cellClicked waits until the base class has moved cursor
    // and selection, so its listeners find the new cell current.
    const QModelIndex i = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        emit mouseCellChanged(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1);
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && i.isValid())
        emit cellClicked(i.row(), i.column());
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && i.isValid()) {
        // The last argument marks a double click. The delegate sends the same signal with false on
        // a plain release, so a handler may get both for one double click.
        if (m_model && m_model->Column(i.column()).showlink)
            emit linkClicked(i.row(), i.column(), true);
        emit cellDoubleClicked(i.row(), i.column());
    }
}

void TDataGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    emit mouseCellChanged(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1);
    QTableView::mouseMoveEvent(event);
}

void TDataGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // A held key sends repeated releases, of which only the last, real one counts. While a cell is
    // being edited the space belongs to its text.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && state() != QAbstractItemView::EditingState)
        emit spaceReleased();
}
