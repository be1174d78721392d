/*
 * Keeps the ticks in m_checked, index by index beside m_items, and mirrors them in the rows of a
 * list inside a separate pop-up window. A click on a row arrives through ItemChanged, goes on to
 * SetChecked or SetAllChecked, and these write through SetTick and then rebuild and show the
 * joined text. Calls from the program take the same path from SetChecked on. m_syncing is raised
 * while the code itself changes rows, so that the list's itemChanged signal is not taken for a
 * user's click.
 */
#include "controls/CheckComBo.h"

#include "controls/PickerCondition.h"
#include "core/lang/LangText.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// The drop-down: a pop-up that closes on a click outside it.
class TCheckComBoDropDown : public QWidget
{
public:
    explicit TCheckComBoDropDown(TCheckComBo *owner)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner)
    {
        setAttribute(Qt::WA_WindowPropagation);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        setPalette(pal);
    }
    // Raised by CloseDropDown just before it hides the window and used up by the next hideEvent,
    // which then emits no CloseUp.
    bool closingByCommand = false;

protected:
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        const bool byCommand = closingByCommand;
        // Cleared on every hide, so that a later click outside the window is reported again.
        closingByCommand = false;
        if (!byCommand)
            emit m_owner->CloseUp(this);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Handled here because QWidget closes a pop-up on Escape by itself, which would hide it
        // without the flag and emit CloseUp.
        if (event->key() == Qt::Key_Escape) {
            m_owner->CloseDropDown();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    TCheckComBo *m_owner;
};

TCheckComBo::TCheckComBo(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    resize(121, 24);
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setText(GetLangText(QStringLiteral("展开")));
    drop->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // Limited to the focused edit; with a window-wide shortcut, several of these on one form would
    // make Alt+Down ambiguous.
    drop->setShortcutContext(Qt::WidgetShortcut);
    connect(drop, &QAction::triggered, this, [this] { DropDown(); });

    // The window is made without a parent, so Qt does not delete it with the edit; the destructor
    // does, and the list and buttons go with it as its children.
    m_dropDown = new TCheckComBoDropDown(this);
    auto *layout = new QVBoxLayout(m_dropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new QListWidget(m_dropDown);
    m_list->setAccessibleName(GetLangText(QStringLiteral("选择项目")));
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list);
    m_refresh = new QPushButton(GetLangText(QStringLiteral("刷新")), m_dropDown);
    m_close = new QPushButton(GetLangText(QStringLiteral("关闭")), m_dropDown);
    for (QPushButton *b : {m_refresh, m_close})
        b->setFixedSize(40, 24);
    m_refresh->hide();
    connect(m_close, &QPushButton::clicked, this, &TCheckComBo::CloseDropDown);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // A handler may change the items, so the height and the button positions are worked out
        // again afterwards.
        emit RefreshClick(this);
        LayoutDropDown();
    });
    connect(m_list, &QListWidget::itemChanged, this, &TCheckComBo::ItemChanged);
    ShowSelectionText();
}

TCheckComBo::~TCheckComBo()
{
    delete m_dropDown;
}

void TCheckComBo::SetItems(const QStringList &items)
{
    m_items = items;
    m_checked = QList<bool>(items.size(), false);
    // Keys already held stay at their index; items beyond them get an empty key, so every item has
    // an entry in m_keys.
    while (m_keys.size() < m_items.size())
        m_keys.append(QString());
    RebuildList();
    m_selectionText.clear();
    ShowSelectionText();
}

void TCheckComBo::RebuildList()
{
    // Setting a check state fires itemChanged; without the flag each ticked row would run
    // SetChecked in the middle of the rebuild.
    m_syncing = true;
    m_list->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *item = new QListWidgetItem(m_items[i], m_list);
        // Without the selectable flag a row can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_checked.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    m_syncing = false;
}

void TCheckComBo::SetEmptyValue(const QString &v)
{
    if (v == m_emptyValue)
        return;
    m_emptyValue = v;
    // With everything ticked the edit shows captions, so the new empty text would not be seen.
    if (!IsSelAll())
        ShowSelectionText();
}

void TCheckComBo::SetDropDownLines(int v)
{
    if (v > 5 && v <= 30)
        m_dropDownLines = v;
}

void TCheckComBo::SetColumns(int v)
{
    m_columns = v;
    // Several columns: the items run down and wrap into the next column.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(v > 1);
}

void TCheckComBo::SetShowRefresh(bool v)
{
    m_showRefresh = v;
    m_refresh->setVisible(v);
}

void TCheckComBo::AddItem(const QString &caption, const QString &key, bool state)
{
    m_items.append(caption);
    m_keys.append(key);
    m_checked.append(false);
    m_syncing = true;
    auto *item = new QListWidgetItem(caption, m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    m_syncing = false;
    const int index = int(m_items.size()) - 1;
    // SetChecked refuses index 0, so a ticked first item is set directly. Later items go through
    // SetChecked, which also ticks item 0 if this one completes the set.
    if (state) {
        if (index == 0)
            SetTick(0, true);
        else
            SetChecked(index, true);
    } else if (index > 0 && IsChecked(0)) {
        SetTick(0, false); // the new unticked item breaks "all"
    }
    RebuildSelectionText();
    ShowSelectionText();
}

void TCheckComBo::ClearItems()
{
    m_selectionText.clear();
    m_items.clear();
    m_keys.clear();
    m_checked.clear();
    RebuildList();
    ShowSelectionText();
}

// Writes the tick to m_checked and to the list row together, under m_syncing. It leaves the text
// and item 0's rule to the caller.
void TCheckComBo::SetTick(int index, bool state)
{
    if (index < 0 || index >= m_checked.size())
        return;
    m_checked[index] = state;
    if (QListWidgetItem *item = m_list->item(index)) {
        m_syncing = true;
        item->setCheckState(state ? Qt::Checked : Qt::Unchecked);
        m_syncing = false;
    }
}

// Sets one ordinary item and lets item 0 follow. With items "all", A, B: ticking A gives 1 of 2
// and leaves item 0 off, ticking B gives 2 of 2 and turns it on, unticking A turns it off again.
// Index 0 is refused; SetAllChecked serves it.
void TCheckComBo::SetChecked(int index, bool state)
{
    if (index <= 0 || index >= m_checked.size())
        return;
    SetTick(index, state);
    if (state && IsSelAll())
        SetTick(0, true);
    else if (!state && !IsSelAll())
        SetTick(0, false);
    RebuildSelectionText();
    ShowSelectionText();
}

void TCheckComBo::SetAllChecked(bool state)
{
    for (int i = 1; i < m_checked.size(); ++i)
        SetTick(i, state);
    RebuildSelectionText();
    ShowSelectionText();
    SetTick(0, state);
}

void TCheckComBo::ToggleItem(int index, bool state)
{
    if (index < 0 || index >= m_checked.size())
        return;
    // Works on a copy of the text instead of rebuilding it from the ticks; the copy is taken over
    // only if the list helper reports a change.
    QString text = m_selectionText;
    const bool ticked = m_checked[index];
    bool changed = false;
    if (state && !ticked)
        changed = AddToCommaList(m_items[index], text);
    else if (!state && ticked)
        changed = RemoveFromCommaList(m_items[index], text);
    if (!changed)
        return;
    m_selectionText = text;
    SetTick(index, state);
    ShowSelectionText();
}

bool TCheckComBo::IsChecked(int index) const
{
    return index >= 0 && index < m_checked.size() && m_checked[index];
}

// Counts from index 1, as item 0 stands for the others and is no choice of its own.
int TCheckComBo::CheckedCount() const
{
    int n = 0;
    for (int i = 1; i < m_checked.size(); ++i)
        n += m_checked[i] ? 1 : 0;
    return n;
}

// With 4 items, 3 ticks besides item 0 make "all". The size test is needed because a lone item 0
// would otherwise give 0 == 0 and count as all ticked.
bool TCheckComBo::IsSelAll() const
{
    return m_checked.size() > 1 && CheckedCount() == m_checked.size() - 1;
}

QString TCheckComBo::BuildCondition(bool withAnd) const
{
    return BuildCheckCondition(m_checked, m_keys, m_fieldName, m_isInt, m_sqlFormat, withAnd);
}

void TCheckComBo::RebuildSelectionText()
{
    QStringList parts;
    for (int i = 1; i < m_checked.size(); ++i)
        if (m_checked[i])
            parts << m_items[i];
    m_selectionText = parts.join(QLatin1Char(','));
}

void TCheckComBo::ShowSelectionText()
{
    const QString full = m_selectionText.isEmpty() ? m_emptyValue : m_selectionText;
    // 28 pixels are held back from the text: a contents width of 121 without text margins leaves
    // 93. The floor of 20 keeps the width positive in a very narrow edit.
    const int room = std::max(contentsRect().width() - textMargins().left() - textMargins().right() - 28, 20);
    setText(fontMetrics().elidedText(full, Qt::ElideRight, room));
    // The tooltip carries the text uncut, and stays empty when nothing is ticked.
    setToolTip(m_selectionText);
    setCursorPosition(0);
}

void TCheckComBo::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The cut depends on the width, so the text is shortened anew from m_selectionText.
    ShowSelectionText();
}

// The row already shows its new state when this runs; m_checked still has the old one and catches
// up through the calls below.
void TCheckComBo::ItemChanged(QListWidgetItem *item)
{
    if (m_syncing || !item)
        return;
    const int index = m_list->row(item);
    const bool state = item->checkState() == Qt::Checked;
    if (index == 0)
        SetAllChecked(state);
    else
        SetChecked(index, state);
}

void TCheckComBo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCheckComBo::LayoutDropDown()
{
    int itemHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 0;
    if (itemHeight <= 0)
        itemHeight = 24;
    // One row more than the items plus 15 pixels leaves room for the buttons: 5 items of 24 pixels
    // give 6 * 24 + 15 = 159, with the buttons at 129.
    const int h = (int(m_items.size()) + 1) * itemHeight + 15;
    m_dropDown->resize(m_dropDown->width(), h);
    // The buttons are outside the layout and 40 wide, so they are placed from the right edge to
    // stand side by side, and raised because the list fills the window beneath them.
    m_refresh->move(m_dropDown->width() - 90, h - 30);
    m_close->move(m_dropDown->width() - 50, h - 30);
    m_refresh->raise();
    m_close->raise();
}

void TCheckComBo::DropDown()
{
    // Sent before anything is measured, so a handler can still fill the items.
    emit Clicked(this);
    // 20 items in 3 columns give 20 / 3 + 1 = 7 lines.
    if (m_columns > 1)
        m_dropDownLines = int(m_items.size()) / m_columns + 1;
    m_dropDownLines = std::clamp(m_dropDownLines, 6, 30);
    QPoint p = mapToGlobal(QPoint(0, height()));
    m_dropDown->setFont(font());
    // The width has to be set before LayoutDropDown, which places the buttons by it.
    m_dropDown->resize(width(), m_dropDown->height());
    LayoutDropDown();
    const QScreen *screen = this->screen();
    const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // Opens above the edit when the window would come within 20 pixels of the screen's bottom. On
    // a screen 1080 high the limit is 1060: from y 950 a height of 159 reaches 1109, so with an
    // edit 24 high it moves to 950 - 159 - 24 = 767 and ends at the edit's top, 926.
    if (p.y() + m_dropDown->height() > avail.bottom() + 1 - 20)
        p.setY(p.y() - m_dropDown->height() - height());
    m_dropDown->move(p);
    m_dropDown->show();
    m_list->setFocus();
}

void TCheckComBo::CloseDropDown()
{
    // A hidden window gets no hideEvent, so the flag would stay raised and swallow the next
    // CloseUp.
    if (!m_dropDown->isVisible())
        return;
    m_dropDown->closingByCommand = true;
    m_dropDown->hide();
}

bool TCheckComBo::IsDropDown() const
{
    return m_dropDown->isVisible();
}

QWidget *TCheckComBo::DropDownWindow() const
{
    return m_dropDown;
}
