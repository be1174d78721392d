/*
 * Opens, places and closes the drop-down and takes the row the user picks. ShowDropDown and
 * RepositionDropDown share m_gridWidth and m_gridHeight, which placement may shrink to fit the
 * screen. ChooseCurrentRow copies the current record into the edit before it signals, and
 * SyncListRecord later finds that record again in the unfiltered list.
 */
#include "controls/GridComboBox.h"

#include "controls/GridComboDropDown.h"
#include "core/data/ControlsOff.h"
#include "core/ui/Scaling.h"

#include <QScreen>

// On a 1920 by 1080 screen at 0,0, take a 300 by 250 grid, a 200 by 24 edit and p at 1700,1000.
// 1700 + 300 passes 1920, so x becomes 1700 - (300 - 200) = 1600 and the right edges meet at 1900.
// 1000 + 250 passes 1080, so y becomes 1000 - 250 - 24 = 726 and the grid ends at 976, the edit's
// top.
QPoint TGridComboBox::AdjustDropDownPosition(QPoint p, QSize &gridSize, const QSize &editSize,
                                             const QRect &screen, int defaultWidth, int defaultHeight)
{
    if (screen.width() < gridSize.width())
        gridSize.setWidth(defaultWidth);
    if (screen.height() < gridSize.height())
        gridSize.setHeight(defaultHeight);
    if (p.x() + gridSize.width() > screen.x() + screen.width())
        p.rx() -= gridSize.width() - editSize.width();
    if (p.y() + gridSize.height() > screen.y() + screen.height())
        p.ry() = p.y() - gridSize.height() - editSize.height();
    return p;
}

void TGridComboBox::ShowDropDown()
{
    m_dropDown->setPalette(palette());
    m_dropDown->setFont(font());
    if (m_gridHeight > 500)
        m_gridHeight = ScaleFrom96PPI(250);
    // Runs before resize because it may reduce the grid size; the second call places the window
    // once it is visible.
    RepositionDropDown();
    m_dropDown->resize(m_gridWidth, m_gridHeight);
    m_dropDown->show();
    m_dropDown->raise();
    m_droppedDown = true;
    RepositionDropDown();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TGridComboBox::RepositionDropDown()
{
    // Skips a drop-down marked open but not visible; the first call from ShowDropDown passes, as
    // the flag is not yet set.
    if (!m_dropDown->isVisible() && m_droppedDown)
        return;
    const QScreen *s = screen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    QSize size(m_gridWidth, m_gridHeight);
    const QPoint p = AdjustDropDownPosition(mapToGlobal(QPoint(0, height())), size, this->size(), area,
                                            ScaleFrom96PPI(300), ScaleFrom96PPI(250));
    m_gridWidth = size.width();
    m_gridHeight = size.height();
    m_dropDown->move(p);
}

void TGridComboBox::CloseDropDown()
{
    if (m_dropDown->isVisible())
        m_dropDown->hide();
    m_droppedDown = false;
}

void TGridComboBox::DropDownClick()
{
    setFocus(Qt::OtherFocusReason);
    ShowDropDown();
    // The button lists the rows whatever the edit holds, so the typed filter gives way to a
    // condition that is true for every row.
    if (ListReady()) {
        TControlsOff off(m_list);
        m_list->SetFiltered(false);
        m_list->SetFilter(QStringLiteral(" 1=1 "));
        m_list->SetFiltered(true);
    }
    LocateCurrent();
}

void TGridComboBox::ChooseCurrentRow()
{
    if (!m_droppedDown)
        return;
    if (ListReady() && m_list->RecordCount() > 0) {
        // Keeps TextChanged from filtering and clearing the choice during setText. The flag is
        // dropped before ResultClick, so handlers see the finished choice and normal text
        // handling.
        m_updating = true;
        const TField *list = m_list->FindField(m_listField);
        const TField *view = m_list->FindField(m_viewField);
        setText(list ? list->AsString() : QString());
        m_editValue = view ? view->AsString() : QString();
        m_recNo = m_list->RecNo();
        m_bookmark = m_list->GetBookmark();
        m_updating = false;
        emit ResultClick(this);
    }
    CloseDropDown();
}

void TGridComboBox::SyncListRecord()
{
    if (!ListReady())
        return;
    // The record number was counted in the filtered list: go by the bookmark.
    {
        TControlsOff off(m_list);
        m_list->SetFiltered(false);
        m_list->SetFilter(QStringLiteral(" 1=1 "));
        m_list->SetFiltered(true);
    }
    // Row 2 of a filtered list may be row 17 of the full one, so the number serves just as a
    // fallback when no valid bookmark exists.
    if (m_bookmark && m_list->BookmarkValid(m_bookmark))
        m_list->GotoBookmark(m_bookmark);
    else if (m_recNo > 0)
        m_list->SetRecNo(m_recNo);
}

bool TGridComboBox::ContainsPoint(const QPoint &globalPos) const
{
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPos))
        return true;
    return m_dropDown->isVisible() && m_dropDown->frameGeometry().contains(globalPos);
}
