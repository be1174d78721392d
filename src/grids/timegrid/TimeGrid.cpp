/*
 * Shows periods as an editable table of start and end times and checks each typed time before a
 * cell takes it. LoadPeriods fills the table from a dataset, one record per row below the titles.
 * The delegate opens an editor with the mask from EditMask and passes its text through
 * NormalizeTimeText on commit; an accepted text goes into the cell, a refused one goes to Refuse,
 * which records it, emits a signal and queues a message. The autumn pair stays in columns 3 and 4
 * and is merely hidden when not in use. The grid's own methods take the column before the row, the
 * reverse of QTableWidget's item(row, col).
 */
#include "grids/timegrid/TimeGrid.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "grids/base/TimeTypes.h"
#include "grids/timegrid/TimeText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

// The masked time editor; a refused time leaves the cell as it was.
class TTimeGridDelegate : public QStyledItemDelegate
{
public:
    // The grid is also the QObject parent, so it deletes the delegate, and FGrid stays valid while
    // edits can happen.
    explicit TTimeGridDelegate(TTimeGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    // An empty mask gives no editor, which tells the view not to start an edit; this keeps titles
    // and labels fixed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const QString mask = TTimeGrid::EditMask(index.column(), index.row());
        if (mask.isEmpty())
            return nullptr;
        auto *edit = new QLineEdit(parent);
        edit->setInputMask(mask);
        edit->setAlignment(Qt::AlignCenter);
        edit->setAccessibleName(QStringLiteral("时间"));
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        QString text;
        if (!NormalizeTimeText(edit->text(), text)) {
            // The displayed text still has the mask's blanks, so the user is shown "8_:__", where
            // text() has dropped them and gives "8:".
            FGrid->Refuse(edit->displayText());
            return;
        }
        model->setData(index, text, Qt::EditRole);
    }

protected:
    // Enter and Tab always end the edit: the masked editor calls an empty or
    // half-typed time unacceptable, and the base would keep it open; the
    // cell's own rule (empty or hh:mm) decides in setModelData.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The commit must come before the close: it makes the view call setModelData,
                // which needs the editor, while closing lets the view dispose of it.
                emit commitData(edit);
                emit closeEditor(edit, QAbstractItemDelegate::SubmitModelCache);
                return true;
            case Qt::Key_Tab:
                emit commitData(edit);
                // The hint makes the view move on to the next cell after closing, so a column of
                // times can be typed without the mouse.
                emit closeEditor(edit, QAbstractItemDelegate::EditNextItem);
                return true;
            case Qt::Key_Backtab:
                emit commitData(edit);
                emit closeEditor(edit, QAbstractItemDelegate::EditPreviousItem);
                return true;
            default:
                break;
            }
        }
        // Other keys, Escape among them, and a loss of focus keep the base class's handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TTimeGrid *FGrid;
};

TTimeGrid::TTimeGrid(QWidget *parent) : QTableWidget(parent)
{
    // Row 0 and column 0 of the table are its titles and labels.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setItemDelegate(new TTimeGridDelegate(this));
    setAccessibleName(QStringLiteral("节次时间"));
    setStyleSheet(QStringLiteral("QTableWidget::item:focus { border: 1px solid black; }"));
}

TTimeGrid::~TTimeGrid() = default;

void TTimeGrid::ResetSize()
{
    setRowCount(30);
    setColumnCount(35);
}

// The mask only forces digits into the four places: 99:99 can be typed, and NormalizeTimeText
// refuses it on commit.
QString TTimeGrid::EditMask(int col, int row)
{
    return col > 0 && row > 0 ? QStringLiteral("99:99;_") : QString();
}

QString TTimeGrid::Cells(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

// Writes outside the current size are dropped, so the row and column counts must be set first. The
// item is created on the first write and then belongs to the table.
void TTimeGrid::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return;
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem();
        it->setTextAlignment(Qt::AlignCenter);
        setItem(row, col, it);
    }
    it->setText(text);
    if (col == 0 || row == 0)
        StyleFixedCell(col, row);
}

// With ItemIsEnabled as the sole flag the cell can be neither selected nor edited, yet is not
// drawn as disabled. The corner also gets bold red text.
void TTimeGrid::StyleFixedCell(int col, int row)
{
    QTableWidgetItem *it = item(row, col);
    if (!it)
        return;
    it->setFlags(Qt::ItemIsEnabled);
    it->setTextAlignment(Qt::AlignCenter);
    it->setBackground(palette().button());
    if (col == 0 && row == 0) {
        QFont f = font();
        f.setBold(true);
        it->setFont(f);
        it->setForeground(QColor(255, 0, 0));
    }
}

// Starts from the whole-year view, so a caller that wants the autumn pair calls
// SetSeasonalTimes(true) after the load. A closed dataset leaves the rows and their times as they
// are.
void TTimeGrid::LoadPeriods(const TQMemTable &dataset)
{
    FLastRefusal.clear();
    FSeasonal = false;
    setColumnCount(5);
    // Row 0 must exist before the titles are written, or SetCells would drop them.
    if (rowCount() < 1)
        setRowCount(1);
    SetCells(1, 0, QStringLiteral("开始时间"));
    SetCells(2, 0, QStringLiteral("结束时间"));
    SetCells(3, 0, QStringLiteral("开始时间(秋)"));
    SetCells(4, 0, QStringLiteral("结束时间(秋)"));
    setColumnHidden(3, true);
    setColumnHidden(4, true);
    if (dataset.Active()) {
        const int n = dataset.RecordCount();
        // One row more than the records, for the titles: 8 records give 9 rows, and record 0 goes
        // to row 1.
        setRowCount(n + 1);
        for (int i = 0; i < n; ++i) {
            const int row = i + 1;
            // A break still takes up its row, which keeps row r matched to record r - 1.
            if (IntAt(dataset, i, "section_index") < 1) {
                // A break has no times; a former load's texts must not stay
                // there for the dialog to write back.
                for (int col = 0; col < 5; ++col)
                    SetCells(col, row, QString());
                continue;
            }
            // A course is labelled with its time type's caption followed by its section number;
            // other periods use their own name.
            SetCells(0, row,
                     IntAt(dataset, i, "is_course") != 0
                         ? QStringLiteral("%1%2")
                               .arg(GetTimeTypeCaption(IntAt(dataset, i, "time_type")))
                               .arg(IntAt(dataset, i, "section_index"))
                         : TextAt(dataset, i, "name"));
            SetCells(1, row, TextAt(dataset, i, "from_time"));
            SetCells(2, row, TextAt(dataset, i, "to_time"));
            SetCells(3, row, TextAt(dataset, i, "from_time_bak"));
            SetCells(4, row, TextAt(dataset, i, "to_time_bak"));
        }
    }
    SetCells(0, 0, QStringLiteral("节次"));
    // Cells that have no item yet get an empty one, and with it the centred alignment; texts
    // already there are kept.
    for (int row = 1; row < rowCount(); ++row)
        for (int col = 1; col < columnCount(); ++col)
            if (!item(row, col))
                SetCells(col, row, QString());
}

// The autumn times stay in their cells while hidden, so switching off and on again brings them
// back.
void TTimeGrid::SetSeasonalTimes(bool on)
{
    FSeasonal = on;
    setColumnHidden(3, !on);
    setColumnHidden(4, !on);
    if (on) {
        SetCells(1, 0, QStringLiteral("开始时间(春)"));
        SetCells(2, 0, QStringLiteral("结束时间(春)"));
        SetCells(3, 0, QStringLiteral("开始时间(秋)"));
        SetCells(4, 0, QStringLiteral("结束时间(秋)"));
    } else {
        SetCells(1, 0, QStringLiteral("开始时间"));
        SetCells(2, 0, QStringLiteral("结束时间"));
    }
}

// Called from within the commit, before the editor is told to close, which is why the message is
// queued and not shown at once. The text is captured by value because the call runs later, and
// with the grid as context object Qt drops the call if the grid is gone by then.
void TTimeGrid::Refuse(const QString &typed)
{
    FLastRefusal = typed;
    emit timeRefused(typed);
    // Shown once the editor has closed.
    QMetaObject::invokeMethod(
        this,
        [typed]() {
            ShowMessageBox(QStringLiteral("时间【%1】无效，请输入00:00至23:59之间的时间").arg(typed));
        },
        Qt::QueuedConnection);
}

void TTimeGrid::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the current cell has already changed when OnCellPress runs.
    QTableWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !OnCellPress)
        return;
    // A press beside the cells gives an invalid index and is not passed on.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !(index.row() == 0 && index.column() == 0))
        OnCellPress(index.column(), index.row());
}
