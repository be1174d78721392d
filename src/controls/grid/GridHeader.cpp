#include "controls/grid/GridHeader.h"

#include "controls/grid/DataGrid.h"
#include "core/data/MemTableModel.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

TGridHeader::TGridHeader(TDataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setSortIndicator(-1, Qt::DescendingOrder);
    setDefaultAlignment(Qt::AlignCenter);
}

QString TGridHeader::GroupOf(const QString &title)
{
    const int bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : title.left(bar);
}

QString TGridHeader::LeafOf(const QString &title)
{
    const int bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

QString TGridHeader::titleOf(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

bool TGridHeader::HasGroups() const
{
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i) && titleOf(i).contains(QLatin1Char('|')))
            return true;
    }
    return false;
}

QSize TGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(qMax(s.height(), m_grid->RowHeight()));
    if (HasGroups())
        s.setHeight(s.height() * 2);
    return s;
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    const QString title = titleOf(logical);
    const bool groups = HasGroups();
    const bool grouped = !GroupOf(title).isEmpty();
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
    opt.textAlignment = Qt::AlignCenter;
    opt.text = groups && grouped ? LeafOf(title) : title;
    if (groups && grouped)
        opt.rect.setTop(rect.top() + rect.height() / 2);
    opt.sortIndicator = QStyleOptionHeader::None;
    if (m_grid->Model() && m_grid->Model()->SortColumn() == logical)
        opt.sortIndicator = m_grid->Model()->SortOrder() == Qt::DescendingOrder
                                ? QStyleOptionHeader::SortUp
                                : QStyleOptionHeader::SortDown;
    const TGridColumnLook &look = m_grid->ColumnLook(logical);
    painter->save();
    QFont f = font();
    if (look.titleFontSize > 0)
        f.setPointSize(look.titleFontSize);
    painter->setFont(f);
    opt.fontMetrics = QFontMetrics(f);
    if (look.titleFontColor.isValid())
        opt.palette.setColor(QPalette::ButtonText, look.titleFontColor);
    const int kind =
        model() ? model()->headerData(logical, Qt::Horizontal, TMemTableModel::ColumnKindRole).toInt() : 0;
    if (kind == int(TGridColumnKind::Check)) {
        // The check box goes on top in paintEvent.
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    } else {
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    }
    painter->restore();
    if (m_grid->OnDrawTitleCell) {
        painter->save();
        m_grid->OnDrawTitleCell(painter, rect, logical);
        painter->restore();
    }
}

void TGridHeader::paintCheckMark(QPainter &p) const
{
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) ||
            model()->headerData(logical, Qt::Horizontal, TMemTableModel::ColumnKindRole).toInt() !=
                int(TGridColumnKind::Check))
            continue;
        const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        QStyleOptionButton box;
        box.initFrom(this);
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled | (m_grid->TitleCheckMark() ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
    }
}

void TGridHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    if (model())
        paintCheckMark(p);
    if (!HasGroups())
        return;
    const int half = height() / 2;
    int v = 0;
    while (v < count()) {
        const int logical = logicalIndex(v);
        const QString group = isSectionHidden(logical) ? QString() : GroupOf(titleOf(logical));
        if (group.isEmpty()) {
            ++v;
            continue;
        }
        // The run of shown neighbours with the same band.
        int end = v;
        int right = sectionViewportPosition(logical) + sectionSize(logical);
        for (int w = v + 1; w < count(); ++w) {
            const int l = logicalIndex(w);
            if (isSectionHidden(l))
                continue;
            if (GroupOf(titleOf(l)) != group)
                break;
            end = w;
            right = sectionViewportPosition(l) + sectionSize(l);
        }
        const QRect band(sectionViewportPosition(logical), 0, right - sectionViewportPosition(logical), half);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = band;
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        opt.text = group;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        v = end + 1;
    }
}
