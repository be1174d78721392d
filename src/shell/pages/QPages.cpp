/*
 * Keeps a tab strip and a stack of forms in step and lets one form fill the area at a time. FForms
 * runs parallel to the strip: entry i belongs to tab i and may be null, while the stack holds only
 * real forms in the order they were added, so forms are switched by pointer and not by stack
 * index. A selection goes through SelectPage to TabClick, either directly or by way of the strip's
 * currentChanged signal. RemovePage changes both lists without selecting anything, so its callers
 * have to finish with SelectPage.
 */
#include "shell/pages/QPages.h"

#include "core/lang/LangText.h"
#include "core/task/TaskEvents.h"

#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TQPages::TQPages(QWidget *parent) : QWidget(parent)
{
    resize(600, 600);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("aPagesTabs"));
    FTabs->setTabsClosable(true);
    FTabs->setMovable(false);
    FTabs->setExpanding(false);
    FTabs->setDocumentMode(true);
    FTabs->setMinimumHeight(27);
    FTabs->setAccessibleName(QStringLiteral("页面"));
    FStack = new QStackedWidget(this);
    lay->addWidget(FTabs);
    lay->addWidget(FStack, 1);
    FTabs->installEventFilter(this);
    // AddPage and RemovePage raise FRemoving while they change the strip, so an index the strip
    // picks by itself meanwhile is not handled as a click.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!FRemoving)
            TabClick(index);
    });
    connect(FTabs, &QTabBar::tabCloseRequested, this, [this](int index) { TabCloseQuery(index); });
}

TQPages::~TQPages() = default;

int TQPages::PageCount() const
{
    return FTabs->count();
}

int TQPages::SelectedIndex() const
{
    return FTabs->currentIndex();
}

// An index outside the strip is ignored, so callers may pass PageCount() - 1 even when no tab is
// left.
void TQPages::SelectPage(int index)
{
    if (index < 0 || index >= FTabs->count())
        return;
    // The strip raises its click only on a change; the host needs it always.
    if (FTabs->currentIndex() == index)
        TabClick(index);
    else
        FTabs->setCurrentIndex(index);
}

// Null stands for a bad index, a page added without a form, or a form destroyed elsewhere, which
// its QPointer notices.
QWidget *TQPages::FormAt(int index) const
{
    return index >= 0 && index < FForms.size() ? FForms.at(index).data() : nullptr;
}

int TQPages::IndexOfForm(const QWidget *form) const
{
    if (!form)
        return -1;
    for (int i = 0; i < FForms.size(); ++i)
        if (FForms.at(i) == form)
            return i;
    return -1;
}

QWidget *TQPages::FindFormOfClass(const QString &formClass) const
{
    for (const QPointer<QWidget> &f : FForms)
        if (f && f->property("viewClass").toString() == formClass)
            return f;
    return nullptr;
}

QWidget *TQPages::ActiveForm() const
{
    const int i = SelectedIndex();
    return i > 0 ? FormAt(i) : nullptr;
}

// Re-use goes by class name alone: a page that is found is selected and returned as it is, and
// caption is not applied to it.
QWidget *TQPages::OpenPage(const QString &formClass, const TFactory &factory, const QString &caption,
                           bool newInstance)
{
    if (!newInstance) {
        if (QWidget *form = FindFormOfClass(formClass)) {
            SelectPage(IndexOfForm(form));
            return form;
        }
    }
    if (!factory)
        return nullptr;
    QWidget *form = factory(FStack);
    if (!form)
        return nullptr;
    form->setProperty("viewClass", formClass);
    if (!caption.isEmpty())
        form->setWindowTitle(GetLangText(caption));
    // A page is a plain child of the host, whatever kind of window it was made as.
    form->setParent(FStack, Qt::Widget);
    // Added unselected at the end, so PageCount() - 1 is its index. If it is the first tab, the
    // strip has already made it current in silence, and SelectPage then calls TabClick itself.
    AddPage(-1, form, GetLangText(form->windowTitle()), false);
    SelectPage(PageCount() - 1);
    return form;
}

int TQPages::AddPage(int index, QWidget *form, const QString &caption, bool select)
{
    if (index < 0 || index > FTabs->count())
        index = FTabs->count();
    if (form) {
        form->setParent(FStack, Qt::Widget);
        FStack->addWidget(form);
    }
    // Filled before insertTab so that both lists have the same length by the time the strip
    // reports anything.
    FForms.insert(index, QPointer<QWidget>(form));
    FRemoving = true; // inserting the first tab selects it before the form is known
    FTabs->insertTab(index, caption);
    FRemoving = false;
    if (select)
        SelectPage(index);
    else
        UpdateCloseButtons();
    return index;
}

void TQPages::TabClick(int index)
{
    // Painting is held back until the old form is hidden and the new one has its size, which
    // avoids showing the steps between.
    setUpdatesEnabled(false);
    for (int i = 0; i < FForms.size(); ++i)
        if (QWidget *f = FForms.at(i))
            f->setVisible(i == index);
    if (QWidget *f = FormAt(index)) {
        FStack->setCurrentWidget(f);
        // A dialog shown as a child centres itself; a page fills the host.
        f->setGeometry(FStack->contentsRect());
    }
    UpdateCloseButtons();
    setUpdatesEnabled(true);
    // isVisible is false while the host itself is hidden, so pages selected before the window is
    // shown raise no signal.
    if (QWidget *f = FormAt(index); f && f->isVisible())
        emit changed();
}

void TQPages::UpdateCloseButtons()
{
    // Only the selected tab shows its button, and tab 0 has none. Both sides are tried because the
    // widget style decides where the button sits.
    const int sel = FTabs->currentIndex();
    for (int i = 0; i < FTabs->count(); ++i) {
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *b = FTabs->tabButton(i, side))
                b->setVisible(i > 0 && i == sel);
    }
}

void TQPages::RemovePage(int index)
{
    // Precondition: index is valid, as takeAt does not check it. deleteLater frees the form back
    // in the event loop, so a page may close itself from one of its own handlers.
    QPointer<QWidget> form = FForms.takeAt(index);
    if (form) {
        form->hide();
        FStack->removeWidget(form);
        form->deleteLater();
    }
    FRemoving = true;
    FTabs->removeTab(index);
    FRemoving = false;
}

void TQPages::CloseActivePage()
{
    const int i = SelectedIndex();
    if (i < 1)
        return;
    RemovePage(i);
    // Goes to the last page, unlike TabCloseQuery, which picks a neighbour.
    SelectPage(PageCount() - 1);
}

void TQPages::CloseAllButFirst()
{
    if (PageCount() <= 1)
        return;
    // Runs downwards so that a removal does not shift the indexes still to come.
    for (int i = PageCount() - 1; i >= 1; --i)
        RemovePage(i);
    SelectPage(0);
}

bool TQPages::TabCloseQuery(int index)
{
    if (index < 1 || index >= PageCount())
        return false;
    // Read before the removal, as next is worked out from the old indexes. With 4 tabs, closing
    // selected tab 3 leaves 3 and qMin(3, 2) gives 2; closing tab 1 while 3 is selected gives 2;
    // closing tab 3 while 1 is selected keeps 1.
    const int sel = SelectedIndex();
    RemovePage(index);
    // The strip's own rule: the tab that took the closed one's place, or the
    // one before it at the end.
    const int next = sel == index ? qMin(index, PageCount() - 1) : (sel > index ? sel - 1 : sel);
    SelectPage(next);
    return true;
}

bool TQPages::BroadcastToPages(int msg, int lParam, bool includeActive)
{
    bool posted = false;
    const int sel = SelectedIndex();
    for (int i = PageCount() - 1; i >= 1; --i) {
        if (i == sel && !includeActive)
            continue;
        posted = PostMessageTo(QPointer<QObject>(FormAt(i)),
                               new TPostedMessage(msg, lParam, QString(), 0, lParam));
    }
    return posted;
}

void TQPages::ApplyMainStyle()
{
    FMainStyle = true;
    FTabs->setMovable(false);
    FTabs->setMinimumHeight(36);
    QFont f = FTabs->font();
    f.setPointSize(9);
    FTabs->setFont(f);
    FTabs->setStyleSheet(
        QStringLiteral(
            "QTabBar::tab { color: black; background: palette(button); border: 1px solid #A0A0A4;"
            " border-bottom: none; padding: 0 12px; margin-right: 5px; min-height: %1px; min-width: 40px; }"
            "QTabBar::tab:selected { background: #D7E4F2; }"
            "QTabBar::tab:hover:!selected { background: #B9D1EA; }")
            .arg(Scale96(25, 96)));
}

int TQPages::Scale96(int n, int ppi)
{
    // Adding 48, half of 96, rounds a non-negative product: 27 at 144 ppi is 3888 + 48 = 3936, and
    // 3936 / 96 = 41 for an exact 40.5. The product is 64-bit so that it cannot overflow.
    return int((qint64(n) * ppi + 48) / 96);
}

bool TQPages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FTabs) {
        const bool middle = event->type() == QEvent::MouseButtonRelease &&
                            static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        const bool dbl = FMainStyle && event->type() == QEvent::MouseButtonDblClick;
        if (middle || dbl) {
            const int i = FTabs->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // Beside the tabs tabAt gives -1 and nothing closes, yet the event is still consumed;
            // tab 0 is refused by TabCloseQuery.
            if (i >= 0)
                TabCloseQuery(i);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
