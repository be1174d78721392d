/*
 * Turns keys, wheel turns, focus changes and edit buttons into actions on the list and the
 * drop-down. The keyboard stays in the edit, so keyPressEvent passes movement keys to MoveInList
 * while the drop-down is open and leaves other typing to QLineEdit. keyReleaseEvent then opens the
 * drop-down on the filtered list, after the press has changed the text.
 */
#include "controls/GridComboBox.h"

#include "controls/GridComboDropDown.h"
#include "controls/grid/DataGrid.h"
#include "core/ui/Clipboard.h"

#include <QKeyEvent>

void TGridComboBox::EditButtonClick(int index)
{
    // Create and search close the drop-down before they signal; edit and delete leave it as it is.
    switch (index) {
    case 0:
        CloseDropDown();
        emit CreateClick(this);
        break;
    case 1:
        emit EditClick(this);
        break;
    case 2:
        emit DeleteClick(this);
        break;
    case 3:
        CloseDropDown();
        emit SearchClick(this);
        break;
    default:
        break;
    }
}

// Combines the column last under the mouse with the list's current record. The clipboard stays
// unchanged if the column names no field of the list.
void TGridComboBox::CopyCurrentCell()
{
    if (!ListReady() || m_list->RecordCount() == 0 || m_dropDown->mouseColumn < 0)
        return;
    const QString f = m_dropDown->grid->ColumnFieldName(m_dropDown->mouseColumn).toLower();
    if (const TField *field = m_list->FindField(f))
        SetClipboardText(field->AsString());
}

void TGridComboBox::MoveInList(int key)
{
    if (!ListReady())
        return;
    // Rows per page: a 120 pixel viewport with 24 pixel rows gives 5. The inner max prevents
    // division by zero, the outer one makes a page at least one row.
    const int page =
        std::max(m_dropDown->grid->viewport()->height() / std::max(m_dropDown->grid->RowHeight(), 1), 1);
    switch (key) {
    case Qt::Key_Down:
        // Record number 0 means no current row, so Down starts at the first row instead of
        // stepping past it.
        if (m_list->RecNo() == 0)
            m_list->First();
        else
            m_list->Next();
        break;
    case Qt::Key_Up:
        m_list->Prior();
        break;
    case Qt::Key_PageDown:
        m_list->MoveBy(page);
        break;
    case Qt::Key_PageUp:
        m_list->MoveBy(-page);
        break;
    case Qt::Key_Home:
        m_list->First();
        break;
    case Qt::Key_End:
        m_list->Last();
        break;
    default:
        break;
    }
    m_recNo = m_list->RecNo();
}

void TGridComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Tested before the switch, whose Key_Down case would otherwise swallow Alt+Down.
    if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        DropDownClick();
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_droppedDown && ListReady() && m_list->RecordCount() > 0 && m_list->RecNo() > 0)
            ChooseCurrentRow();
        // Also closes when there was no row to take. The event ends here, so QLineEdit does not
        // see Enter and emits no returnPressed.
        CloseDropDown();
        event->accept();
        return;
    case Qt::Key_Escape:
        // With the drop-down closed, Escape goes on to QLineEdit; Home and End likewise move the
        // text cursor then.
        if (m_droppedDown) {
            CloseDropDown();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_droppedDown)
            MoveInList(key);
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_droppedDown) {
            MoveInList(key);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TGridComboBox::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // These keys must not open the drop-down: the release of the Escape or Enter that has just
    // closed it would bring it back.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        break;
    default:
        if (!m_droppedDown && ListReady() && !isReadOnly()) {
            ApplyFilter();
            ShowDropDown();
        }
        break;
    }
    QLineEdit::keyReleaseEvent(event);
}

void TGridComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_droppedDown) {
        // One event moves one row, however large its delta.
        MoveInList(event->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up);
        event->accept();
        return;
    }
    QLineEdit::wheelEvent(event);
}

void TGridComboBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_hotBackground) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::yellow);
        setPalette(pal);
    }
}

void TGridComboBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A default palette removes the yellow and lets the edit inherit its colours again.
    if (m_hotBackground)
        setPalette(QPalette());
}
