/*
 * Paints the grid's title row, with column titles split at "|" into stacked bands. paintEvent
 * counts the levels, lets QHeaderView draw the sections through paintSection, then adds the check
 * boxes and finally the bands, which span several sections and so cannot be drawn by any one of
 * them. The level count is held in m_paintLevels only while the sections are drawn. Titles and
 * column kinds come from the model, fonts and colours from the grid's column looks.
 */
#include "controls/grid/GridHeader.h"

#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTableModel.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

TGridHeader::TGridHeader(TDataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    // No section is marked at the start; paintSection takes the marker from the model's sort
    // column instead of from this indicator.
    setSortIndicator(-1, Qt::DescendingOrder);
    setDefaultAlignment(Qt::AlignCenter);
}

// Splits at the first bar only: "a|b|c" gives "a" here and "b|c" from LeafOf. The painting code
// takes the part after the last bar instead.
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
    return Levels() > 1;
}

// Hidden columns do not count, so hiding the only column titled "a|b|c" can lower the result and
// with it the height from sizeHint. Each call reads the title of every shown section.
int TGridHeader::Levels() const
{
    int levels = 1;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            levels = qMax(levels, int(titleOf(i).count(QLatin1Char('|'))) + 1);
    return levels;
}

QSize TGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The minimum applies to one title row, so it has to come before the multiplication: a base
    // height of 20, a row height of 24 and 3 levels give 72.
    s.setHeight(qMax(s.height(), m_grid->RowHeight()));
    s.setHeight(s.height() * Levels());
    return s;
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    const QString title = titleOf(logical);
    // Outside paintEvent m_paintLevels is 0 and the levels are counted afresh.
    const int levels = m_paintLevels > 0 ? m_paintLevels : Levels();
    // The own text sits below the bands of its title, down to the bottom.
    const int own = int(title.count(QLatin1Char('|')));
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
    opt.textAlignment = Qt::AlignCenter;
    opt.text = title.section(QLatin1Char('|'), -1);
    // Leaves the upper part free for the bands. At height 60 with 3 levels, "a|b" has one bar and
    // starts at 20, taking the lower two thirds; a title without a bar fills the whole height.
    if (levels > 1 && own > 0)
        opt.rect.setTop(rect.top() + rect.height() * own / levels);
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
        // Gets the full section rectangle, not the lowered one. The bands are painted later and
        // cover what it draws in their area. The save and restore around it keep its painter
        // changes from the code that follows.
        m_grid->OnDrawTitleCell(painter, rect, logical);
        painter->restore();
    }
}

// Needs a model, which paintEvent checks before the call. The box is centred in the full header
// height, whatever the number of levels.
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
    // Counted once for all the sections this paint draws.
    const int levels = Levels();
    m_paintLevels = levels;
    QHeaderView::paintEvent(event);
    m_paintLevels = 0;
    // Opened only after the base class has finished, since only one painter may be active on the
    // viewport at a time.
    QPainter p(viewport());
    if (model())
        paintCheckMark(p);
    if (levels < 2 || count() == 0)
        return;
    // Only the bands that reach into the view: a week of many periods has
    // bands far to its right.
    const QRect shown = viewport()->rect();
    // visualIndexAt answers -1 where no section lies, for example right of the last column when
    // the columns are narrower than the view. The tests below then fall back to the first or last
    // section.
    int firstShown = visualIndexAt(shown.left());
    int lastShown = visualIndexAt(shown.right());
    if (firstShown < 0)
        firstShown = 0;
    if (lastShown < 0)
        lastShown = count() - 1;
    // Band by band from the top: a run of shown neighbours whose titles
    // start alike down to this level shares one band.
    for (int level = 0; level < levels - 1; ++level) {
        // The same integer formula as in paintSection, so the edges meet despite rounding: height
        // 50 with 3 levels puts the first edge at 16 in both places.
        const int top = height() * level / levels;
        const int bottom = height() * (level + 1) / levels;
        auto prefix = [&](int logical) {
            const QString t = isSectionHidden(logical) ? QString() : titleOf(logical);
            // The whole path down to this level is compared, so "a|x|1" and "b|x|1" do not share
            // the band "x". At level 1, "a|b|c" gives "a|b", while "a|b" gives nothing because "b"
            // is its own text.
            return t.count(QLatin1Char('|')) > level ? t.section(QLatin1Char('|'), 0, level) : QString();
        };
        // The band holding the first column in view may start before it.
        int v = firstShown;
        const QString firstBand = prefix(logicalIndex(v));
        while (!firstBand.isEmpty() && v > 0) {
            const int l = logicalIndex(v - 1);
            // Hidden columns neither end a band nor belong to one. The walk may stop on a hidden
            // one, which the loop below steps over because its prefix is empty.
            if (!isSectionHidden(l) && prefix(l) != firstBand)
                break;
            --v;
        }
        while (v <= lastShown) {
            const int logical = logicalIndex(v);
            const QString band = prefix(logical);
            if (band.isEmpty()) {
                ++v;
                continue;
            }
            int end = v;
            int right = sectionViewportPosition(logical) + sectionSize(logical);
            // Runs past lastShown on purpose, so that the band gets its full width even when it
            // ends outside the view.
            for (int w = v + 1; w < count(); ++w) {
                const int l = logicalIndex(w);
                if (isSectionHidden(l))
                    continue;
                if (prefix(l) != band)
                    break;
                end = w;
                right = sectionViewportPosition(l) + sectionSize(l);
            }
            const int left = sectionViewportPosition(logical);
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, top, right - left, bottom - top);
            opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
            // The caption stands in the part of the band in view, so that a
            // band wider than the view still names itself.
            opt.rect = opt.rect.intersected(QRect(shown.left(), top, shown.width(), bottom - top));
            opt.text = band.section(QLatin1Char('|'), -1);
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, this);
            v = end + 1;
        }
    }
}
