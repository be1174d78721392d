/*
 * Keeps a pager's buttons and page editor in step with the page, page count and total. Each setter
 * stores its number, adjusts the editor with its signals blocked and ends in UpdateButtons, unless
 * the count or total is unchanged. SetPage leaves Page alone, so the buttons follow the page the
 * form has set there.
 */
#include "shell/baseforms/PagesToolsBarApi.h"

#include "controls/PagerRule.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QSpinBox>

TPagesToolsBarApi::TPagesToolsBarApi(QAbstractButton *all, QAbstractButton *first, QAbstractButton *prior,
                                     QAbstractButton *next, QAbstractButton *last, QSpinBox *edit)
    : FAll(all), FFirst(first), FPrior(prior), FNext(next), FLast(last), FEdit(edit)
{
}

void TPagesToolsBarApi::SetPage(int n)
{
    LastSetPage = n;
    // Set by the program: the editor's change handler stays out of it.
    const QSignalBlocker block(FEdit);
    // QSpinBox clamps its value: without this, page 7 under a maximum of 5 would show as 5.
    if (n > FEdit->maximum())
        FEdit->setMaximum(n);
    FEdit->setValue(n);
    UpdateButtons();
}

void TPagesToolsBarApi::SetPageCount(int n)
{
    if (n == PageCount)
        return;
    PageCount = n;
    const QSignalBlocker block(FEdit);
    FEdit->setMaximum(n);
    UpdateButtons();
}

void TPagesToolsBarApi::SetTotal(int n)
{
    if (n == Total)
        return;
    Total = n;
    const QSignalBlocker block(FEdit);
    if (n <= 0) {
        FEdit->setRange(0, 0);
    } else {
        FEdit->setMinimum(1);
        // A PageCount still at 0 gives the range 1 to 1.
        FEdit->setMaximum(qMax(1, PageCount));
    }
    UpdateButtons();
}

void TPagesToolsBarApi::UpdateButtons()
{
    const TPagerEnableState s = PagerEnableState(PageCount, Page);
    // Nests inside the setters' blockers: each restores the state it found, so signals stay
    // blocked until the outer one ends.
    const QSignalBlocker block(FEdit);
    FFirst->setEnabled(s.First);
    FPrior->setEnabled(s.Prior);
    FNext->setEnabled(s.Next);
    FLast->setEnabled(s.Last);
    FAll->setEnabled(s.All);
    FEdit->setEnabled(s.Spin);
    if (s.SpinOnlyOne)
        FEdit->setRange(1, 1);
}
