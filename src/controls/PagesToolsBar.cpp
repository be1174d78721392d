/*
 * Lays out paging buttons around a page-number spin box and turns user input into signals. The
 * setters for the page numbers store their value and run UpdateButtons, which enables or disables
 * the controls by PagerEnableState. A click passes through BtnClick to BeforeAction and then
 * Clicked, while a typed page goes out as SpinEditChange. m_updating is raised while the class
 * itself changes the spin box, so those changes are not reported as typed pages. One number serves
 * as array index, enum value and visibility bit for a button, so the name, icon and hint tables
 * must keep the enum's order.
 */
#include "controls/PagesToolsBar.h"

#include "core/lang/LangText.h"

#include <QKeyEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace
{
constexpr int kMinButtonWidth = 23;
constexpr int kMinButtonHeight = 18;
constexpr int kMidExtra = 40;

QString DefaultHint(int i)
{
    static const char *hints[6] = {"首页", "前一页", "", "下一页", "尾页", "所有"};
    return hints[i][0] ? GetLangText(QString::fromUtf8(hints[i])) : QString();
}
} // namespace

TPagesToolsBar::TPagesToolsBar(QWidget *parent) : QWidget(parent)
{
    static const char *names[6] = {"FIRST", "PRIOR", "MID", "NEXT", "LAST", "ALL"};
    const QStyle::StandardPixmap icons[6] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                             QStyle::SP_CustomBase,        QStyle::SP_MediaSeekForward,
                                             QStyle::SP_MediaSkipForward,  QStyle::SP_FileDialogListView};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        if (i != pbMid)
            b->setIcon(style()->standardIcon(icons[i]));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::TabFocus);
        // The lambda calls the virtual BtnClick, so a subclass override receives the clicks too.
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(i); });
        m_buttons[i] = b;
    }
    m_spin = new QSpinBox(this);
    m_spin->setAccessibleName(GetLangText(QStringLiteral("页码")));
    m_spin->setRange(1, 1000);
    m_spin->setValue(1);
    // Connected after the first range and value are set, so building the box reports nothing.
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_updating)
            return;
        // The page index follows the box only when somebody listens. It is stored before the
        // signal, so a slot that reads PageIndex() gets the new page.
        if (receivers(SIGNAL(SpinEditChange(TPagesToolsBar *))) > 0) {
            m_pageIndex = v;
            emit SpinEditChange(this);
        }
        UpdateButtons();
    });
    setFocusPolicy(Qt::StrongFocus);
    resize(180, 23);
    ApplyHints();
    UpdateButtons();
    // A resize of a widget not yet shown delivers its event later, so the first layout is done by
    // hand.
    LayoutButtons();
}

TPagesToolsBar::~TPagesToolsBar() = default;

int TPagesToolsBar::SpinEditValue() const
{
    return m_spin->value();
}

void TPagesToolsBar::SetSpinEditValue(int v)
{
    m_updating = true;
    m_spin->setValue(v);
    m_updating = false;
    UpdateButtons();
}

// Lowering the maximum can clamp the value and fire valueChanged, hence the guard. The maximum
// never goes below the minimum: with minimum 1, a v of 0 gives 1.
void TPagesToolsBar::SetPageNum(int v)
{
    if (v == m_pageNum)
        return;
    m_pageNum = v;
    m_updating = true;
    m_spin->setMaximum(std::max(v, m_spin->minimum()));
    m_updating = false;
    UpdateButtons();
}

void TPagesToolsBar::SetCountNum(int v)
{
    if (v == m_countNum)
        return;
    m_countNum = v;
    m_updating = true;
    // A count of zero or less pins the box at 0. A positive count brings back 1 up to the page
    // count, which lifts a pinned 0 to 1.
    if (v <= 0)
        m_spin->setRange(0, 0);
    else
        m_spin->setRange(1, std::max(m_pageNum, 1));
    m_updating = false;
    UpdateButtons();
}

// Moves only the stored page and the button states; the number in the box changes through
// SetSpinEditValue.
void TPagesToolsBar::SetPageIndex(int v)
{
    m_pageIndex = v;
    UpdateButtons();
}

void TPagesToolsBar::SetSpinMinValue(int v)
{
    if (v == m_spinMin)
        return;
    m_spinMin = v;
    m_updating = true;
    m_spin->setMinimum(v);
    m_updating = false;
    UpdateButtons();
}

void TPagesToolsBar::SetFlat(bool v)
{
    if (v == m_flat)
        return;
    m_flat = v;
    for (QToolButton *b : m_buttons)
        b->setAutoRaise(v);
}

void TPagesToolsBar::SetHints(const QStringList &hints)
{
    QStringList defaults;
    for (int i = 0; i < 6; ++i)
        defaults << DefaultHint(i);
    // Hints equal to the defaults are stored as an empty list, so Hints() then returns nothing and
    // ApplyHints uses the defaults.
    m_hints = hints == defaults ? QStringList() : hints;
    ApplyHints();
}

void TPagesToolsBar::ApplyHints()
{
    for (int i = 0; i < 6; ++i) {
        QString hint = DefaultHint(i);
        // A short list or an empty entry falls back to the default for that position alone.
        if (i < m_hints.size() && !m_hints[i].isEmpty())
            hint = m_hints[i];
        m_buttons[i]->setToolTip(hint);
        m_buttons[i]->setAccessibleName(hint.isEmpty() ? GetLangText(QStringLiteral("页码")) : hint);
    }
}

void TPagesToolsBar::UpdateButtons()
{
    const TPagerEnableState s = PagerEnableState(m_pageNum, m_pageIndex);
    m_buttons[pbFirst]->setEnabled(s.First);
    m_buttons[pbPrior]->setEnabled(s.Prior);
    m_buttons[pbNext]->setEnabled(s.Next);
    m_buttons[pbLast]->setEnabled(s.Last);
    m_buttons[pbAll]->setEnabled(s.All);
    m_spin->setEnabled(s.Spin);
    if (s.SpinOnlyOne) {
        m_updating = true;
        m_spin->setRange(1, 1);
        m_updating = false;
    }
}

void TPagesToolsBar::SetVisibleButtons(TPagesToolsButtonSet v)
{
    // Bits above the sixth are dropped. The pbMid bit (4) drives the spin box, so 59 shows the
    // other five buttons without the box.
    m_visible = v & 63u;
    for (int i = 0; i < 6; ++i)
        m_buttons[i]->setVisible(i != pbMid && (m_visible & (1u << i)));
    m_spin->setVisible(m_visible & (1u << pbMid));
    LayoutButtons();
    updateGeometry();
}

int TPagesToolsBar::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < 6; ++i)
        n += (m_visible & (1u << i)) ? 1 : 0;
    // At least 1, because LayoutButtons divides by this.
    return std::max(n, 1);
}

QSize TPagesToolsBar::minimumSizeHint() const
{
    const bool mid = m_visible & (1u << pbMid);
    return QSize(VisibleCount() * kMinButtonWidth + (mid ? kMidExtra : 0), kMinButtonHeight);
}

QSize TPagesToolsBar::sizeHint() const
{
    return minimumSizeHint().expandedTo(QSize(180, 23));
}

void TPagesToolsBar::LayoutButtons()
{
    const int n = VisibleCount();
    const bool mid = m_visible & (1u << pbMid);
    // With all six shown at width 180, 140 remains after the box's extra 40. That gives w = 23 and
    // extra = 2, so the widths are 24, 24, 63, 23, 23 and 23, which add up to 180.
    const int width = std::max(this->width() - (mid ? kMidExtra : 0), n * kMinButtonWidth);
    const int height = std::max(this->height(), kMinButtonHeight);
    const int w = width / n;
    int extra = width - w * n; // spread one by one from the left
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        const bool shown = m_visible & (1u << i);
        if (!shown) {
            if (i != pbMid)
                m_buttons[i]->setGeometry(this->width() + 1, 0, w, height);
            continue;
        }
        int bw = w + (extra > 0 ? 1 : 0);
        if (extra > 0)
            --extra;
        if (i == pbMid) {
            bw += kMidExtra;
            m_spin->setGeometry(x, 1, bw, height - 1);
            m_buttons[i]->setGeometry(x, 0, bw, 0);
        } else {
            m_buttons[i]->setGeometry(x, 0, bw, height);
        }
        x += bw;
    }
}

void TPagesToolsBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void TPagesToolsBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        int at = -1;
        for (int i = 0; i < 6; ++i)
            if (m_buttons[i]->hasFocus())
                at = i;
        // With no button focused, at is -1: Right starts at the first button, while Left starts at
        // -2 and moves nothing.
        for (int i = at + step; i >= 0 && i < 6; i += step)
            if (i != pbMid && m_buttons[i]->isVisible()) {
                m_buttons[i]->setFocus(Qt::TabFocusReason);
                break;
            }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPagesToolsBar::BtnClick(int index)
{
    const auto kind = TCustomPagesToolsBarBtn(index);
    emit BeforeAction(this, kind);
    emit Clicked(this, kind);
}
