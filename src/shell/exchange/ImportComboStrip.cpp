/*
 * Keeps a row of combo boxes aligned with the columns of a table view. SetColumns brings the
 * number of combos in line with the sheet, and Place computes their geometry from the grid's
 * header. Header changes, scrolling, and resize or show events of the grid and of the strip all
 * lead back to Place. The last field picked by hand is shared between the combos through
 * m_lastChosen.
 */
#include "shell/exchange/ImportComboStrip.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The grid must exist here, as its header and viewport are used at once. Later it may be destroyed
// first: m_grid then turns null and Place does nothing.
TImportComboStrip::TImportComboStrip(QTableView *grid, int firstColumn, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_firstColumn(firstColumn), m_clip(new QWidget(this))
{
    setFixedHeight(30);
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TImportComboStrip::Place);
    connect(header, &QHeaderView::sectionMoved, this, &TImportComboStrip::Place);
    connect(header, &QHeaderView::geometriesChanged, this, &TImportComboStrip::Place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TImportComboStrip::Place);
    connect(grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TImportComboStrip::Place);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
}

void TImportComboStrip::SetColumns(int count, const QStringList &items)
{
    // Combos are reused between sheets; only the missing ones are made.
    while (m_combos.size() < count) {
        auto *combo = new QComboBox(m_clip);
        const int i = int(m_combos.size());
        combo->setObjectName(QStringLiteral("cbbFileld%1").arg(i));
        combo->setAccessibleName(QStringLiteral("第%1列对应字段").arg(i + 1));
        combo->installEventFilter(this);
        // activated fires only for a choice made by the user, so setting an index from code does
        // not change m_lastChosen.
        connect(combo, &QComboBox::activated, this, [this](int index) {
            if (index > 0)
                m_lastChosen = index;
        });
        m_combos << combo;
    }
    // Refilling puts the combos back on item 0, so choices made for the previous sheet are
    // dropped. Surplus combos are deleted below, which keeps Count and ChosenIndexes equal to the
    // sheet's columns.
    for (int i = 0; i < m_combos.size(); ++i) {
        QComboBox *combo = m_combos.at(i);
        if (i < count) {
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
        } else {
            combo->hide();
        }
    }
    // Hidden combos beyond the count stay for the next sheet but are not counted.
    while (m_combos.size() > count)
        delete m_combos.takeLast();
    Place();
}

QComboBox *TImportComboStrip::Combo(int index) const
{
    return index >= 0 && index < m_combos.size() ? m_combos.at(index) : nullptr;
}

QList<int> TImportComboStrip::ChosenIndexes() const
{
    QList<int> out;
    out.reserve(m_combos.size());
    // An empty combo has index -1, which is reported as 0, meaning no field.
    for (const QComboBox *c : m_combos)
        out << qMax(0, c->currentIndex());
    return out;
}

void TImportComboStrip::Place()
{
    if (!m_grid)
        return;
    QWidget *vp = m_grid->viewport();
    // Mapped through the window because neither widget is the other's ancestor; strip and grid
    // must share one window.
    const QPoint origin = mapFrom(window(), vp->mapTo(window(), QPoint(0, 0)));
    m_clip->setGeometry(origin.x(), 0, vp->width(), height());
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int i = 0; i < m_combos.size(); ++i) {
        QComboBox *combo = m_combos.at(i);
        const int column = m_firstColumn + i;
        if (column >= header->count() || header->isSectionHidden(column)) {
            combo->hide();
            continue;
        }
        const int x = header->sectionViewportPosition(column);
        const int w = header->sectionSize(column);
        combo->setGeometry(x + 1, 3, qMax(w - 2, 8), height() - 6);
        // Shown only while part of the column lies in the viewport: x = -40 with w = 100 ends at
        // 60 and shows clipped, x = -120 ends at -20 and hides.
        combo->setVisible(x + w > 0 && x < vp->width());
    }
}

bool TImportComboStrip::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((watched == m_grid || (m_grid && watched == m_grid->viewport())) &&
        (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show)) {
        Place();
    } else if (t == QEvent::MouseButtonPress) {
        // A combo still on "no field" takes the item chosen last elsewhere.
        auto *combo = qobject_cast<QComboBox *>(watched);
        // m_lastChosen may stem from a longer item list set earlier, hence the check against this
        // combo's count. The event is not consumed, so the press still opens the list.
        if (combo && m_combos.contains(combo) && combo->currentIndex() == 0 && m_lastChosen > 0 &&
            m_lastChosen < combo->count())
            combo->setCurrentIndex(m_lastChosen);
    }
    return QWidget::eventFilter(watched, event);
}

void TImportComboStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Place();
}

void TImportComboStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Place();
}
