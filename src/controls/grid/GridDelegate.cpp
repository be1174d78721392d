/*
 * Paints, hit-tests and edits the cells of one grid column according to a kind fixed at
 * construction. paint lets the option be filled from the model, lays the grid's CellParams over it
 * and draws by kind. editorEvent turns left-button releases into signals of the grid. Both take
 * the button's place from ButtonRect, so the area that is drawn is also the one that reacts.
 * Editors are line edits that read from and write to the model.
 */
#include "controls/grid/GridDelegate.h"

#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TGridDelegate::TGridDelegate(TDataGrid *grid, TCellKind kind)
    : QStyledItemDelegate(grid), m_grid(grid), m_kind(kind)
{
}

QString TGridDelegate::DrawnText(const TCellParams &cp)
{
    // Text that does not wrap is passed on unchanged; wrapped, "a\r\nb" becomes "a", a line
    // separator and "b".
    if (!cp.wordWrap)
        return cp.text;
    // "\r\n" between parts: each part on its own line. The style lays the
    // text out by itself, where only a line separator ends a line.
    QString text = cp.text;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// An empty result means no button: the cell is painted as plain text and takes no button clicks.
// This is so for a column whose kind comes from the model's settings alone, without the matching
// flag in the look.
QRect TGridDelegate::ButtonRect(const QRect &cell, int column) const
{
    const TGridColumnLook &look = m_grid->ColumnLook(column);
    if (m_kind == TCellKind::EditButton && look.alwaysShowEditButton) {
        // In a cell 100 wide and 24 high at 0,0 this gives w = 20 and a button from x 80 to 98,
        // which leaves the last pixel column free. A narrow cell limits the button to its own
        // width.
        const int w = qMin(cell.width(), qMax(16, cell.height() - 4));
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }
    if (m_kind == TCellKind::CellButton && look.cellButton) {
        // A caption 40 wide needs 40 + 16 = 56. In a cell 100 wide the button then starts at 49 -
        // 28 = 21, centred in the cell.
        const int text = QFontMetrics(m_grid->font()).horizontalAdvance(look.cellButtonCaption) + 16;
        const int w = qMin(cell.width() - 2, qMax(text, 24));
        return QRect(cell.center().x() - w / 2, cell.top() + 2, w, cell.height() - 4);
    }
    return {};
}

void TGridDelegate::paintFrames(QPainter *painter, const QRect &r) const
{
    if (!m_grid->m_drawFrames)
        return;
    QPen pen(QColor(0, 255, 0));
    pen.setWidth(m_grid->m_frameWidth);
    painter->setPen(pen);
    // Each cell draws only its bottom and right edges; the neighbours above and to the left supply
    // the other two. The pen is changed without being put back, so the caller has to save the
    // painter.
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
}

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const TCellParams cp = m_grid->CellParams(index.row(), index.column());
    QStyleOptionViewItem opt = option;
    // This fills the option from the model and would overwrite the values set below, so it has to
    // come first.
    initStyleOption(&opt, index);
    opt.text = cp.text;
    opt.font = cp.font;
    opt.fontMetrics = QFontMetrics(cp.font);
    opt.displayAlignment = cp.alignment;
    // The style would put its check box beside the text. Check cells draw their own in the middle,
    // and other kinds show none.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    if (cp.wordWrap) {
        opt.features |= QStyleOptionViewItem::WrapText;
        opt.text = DrawnText(cp);
    }
    // A selected cell keeps the selection colour, or it could not be told from the others.
    if (cp.background.isValid() && !(opt.state & QStyle::State_Selected))
        opt.backgroundBrush = cp.background;
    if (cp.foreground.isValid())
        opt.palette.setColor(QPalette::Text, cp.foreground);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    painter->save();
    switch (m_kind) {
    case TCellKind::Check: {
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionButton box;
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth);
        // The style's own indicator size is used, so the box fits the theme at any cell size.
        box.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
        break;
    }
    case TCellKind::Delete: {
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // A hook can set the index to -1 to hide the picture in a single row. An index past the
        // end of the list leads to the drawn cross.
        if (cp.imageIndex >= 0) {
            const QList<QIcon> &images = m_grid->DeleteImages();
            if (cp.imageIndex < images.size()) {
                const QRect r(opt.rect.center().x() - 8, opt.rect.center().y() - 8, 16, 16);
                images.at(cp.imageIndex).paint(painter, r);
            } else {
                // No image list: a drawn cross in the program's red.
                painter->setPen(QPen(QColor(200, 40, 40), 2));
                const QPoint c = opt.rect.center();
                painter->drawLine(c + QPoint(-4, -4), c + QPoint(4, 4));
                painter->drawLine(c + QPoint(-4, 4), c + QPoint(4, -4));
            }
        }
        break;
    }
    case TCellKind::Link: {
        opt.font.setUnderline(true);
        // The usual link blue is used only if neither the column nor the hook chose a colour, and
        // not on the selection's background.
        if (!cp.foreground.isValid() && !(opt.state & QStyle::State_Selected))
            opt.palette.setColor(QPalette::Text, QColor(0, 0, 238));
        const TGridColumnLook &look = m_grid->ColumnLook(index.column());
        // A hook may have changed the index, so it is checked against the list before use.
        if (look.linkImage && cp.imageIndex >= 0 && cp.imageIndex < m_grid->LinkImages().size()) {
            opt.icon = m_grid->LinkImages().at(cp.imageIndex);
            opt.features |= QStyleOptionViewItem::HasDecoration;
            opt.decorationSize = QSize(16, 16);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        break;
    }
    case TCellKind::EditButton:
    case TCellKind::CellButton: {
        const QRect button = ButtonRect(option.rect, index.column());
        // A captioned button takes the place of the cell's text. An edit button shares the cell
        // with it: if it starts at x 80, the text's area ends at 79.
        if (m_kind == TCellKind::CellButton && !button.isEmpty())
            opt.text.clear();
        else if (!button.isEmpty())
            opt.rect.setRight(button.left() - 1);
        // The background goes over the full cell first, because the shortened text area would
        // leave the strip under the button without selection or cell colour.
        QStyleOptionViewItem back = opt;
        back.rect = option.rect;
        back.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &back, painter, opt.widget);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        if (!button.isEmpty()) {
            QStyleOptionButton b;
            b.rect = button;
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            const TGridColumnLook &look = m_grid->ColumnLook(index.column());
            if (m_kind == TCellKind::CellButton) {
                b.text = look.cellButtonCaption;
                QFont bold = painter->font();
                bold.setBold(true);
                painter->setFont(bold);
            } else {
                b.text = look.buttonStyle == TCellButtonStyle::DropDown ? QStringLiteral("▾")
                                                                        : QStringLiteral("…");
            }
            style->drawControl(QStyle::CE_PushButton, &b, painter, opt.widget);
        }
        break;
    }
    default:
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        break;
    }
    paintFrames(painter, option.rect);
    painter->restore();
    // The hook draws over the finished cell and gets the painter as it was before the cell was
    // drawn. Its own changes are undone as well, so they don't spill into the next cell.
    if (m_grid->OnDrawColumnCell) {
        painter->save();
        m_grid->OnDrawColumnCell(painter, option.rect, cp);
        painter->restore();
    }
}

bool TGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    // Other events go to the base class, which lets the keyboard toggle a checkable cell. Releases
    // are handled here because a click anywhere in the cell has to count, not just one on the box.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint()))
        return false;
    const int row = index.row();
    const int column = index.column();
    switch (m_kind) {
    case TCellKind::Check: {
        // The tick is changed before the signal below, so listeners read the new state. A cell the
        // model does not let the user check keeps its state but can still send the signal.
        if (index.flags() & Qt::ItemIsUserCheckable) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        const int kind = index.data(TMemTableModel::ColumnKindRole).toInt();
        // A data column merely shown as a check box has the same delegate kind but another column
        // kind, so it toggles without this signal.
        if (kind == int(TGridColumnKind::Check))
            emit m_grid->checkCellClicked(row);
        // True tells the view that the click is used up, so it does not go on to open an editor.
        return true;
    }
    case TCellKind::Delete:
        emit m_grid->deleteClicked(row);
        return true;
    case TCellKind::Link:
        emit m_grid->linkClicked(row, column, false);
        // False leaves the click to the view, so a link cell can still be edited where the edit
        // triggers allow it.
        return false;
    case TCellKind::EditButton:
    case TCellKind::CellButton: {
        const QRect button = ButtonRect(option.rect, column);
        // A click beside the button is an ordinary click on the cell.
        if (button.isEmpty() || !button.contains(me->position().toPoint()))
            return false;
        if (m_kind == TCellKind::CellButton)
            emit m_grid->cellButtonClicked(row, column);
        else if (m_grid->ColumnLook(column).buttonStyle == TCellButtonStyle::DropDown)
            emit m_grid->dropDownClicked(column);
        else
            emit m_grid->editButtonClicked(column);
        return true;
    }
    default:
        return false;
    }
}

QWidget *TGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    // Without an editor the view does not start editing, whatever the grid's edit mode is.
    if (m_grid->ColumnLook(index.column()).readOnly)
        return nullptr;
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (m_kind == TCellKind::Number)
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

void TGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // The raw value tells a cell without a value from one that holds something; the former
        // opens blank, whatever its edit text would be.
        const QVariant v = index.data(TMemTableModel::RawValueRole);
        edit->setText(v.isValid() ? index.data(Qt::EditRole).toString() : QString());
        // With all text selected, typing replaces the old value.
        edit->selectAll();
    }
}

// The counterpart of setEditorData: a cell without a value opens blank, and if left blank it is
// written back as no value, not as an empty string. Other input reaches the model as text, also in
// number columns.
void TGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString text = edit->text();
        // An emptied cell holds no value.
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }
}
