#pragma once
// The paging bar's controller: it keeps the page of the last query, the page
// count and the total, and enables the buttons and the page editor from
// them.
class QAbstractButton;
class QSpinBox;

class TPagesToolsBarApi
{
public:
    TPagesToolsBarApi(QAbstractButton *all, QAbstractButton *first, QAbstractButton *prior,
                      QAbstractButton *next, QAbstractButton *last, QSpinBox *edit);

    int Page = 1; // the page of the last query (set by the form)
    int PageCount = 0;
    int LastSetPage = 0;
    int Total = 0;

    void SetPage(int n);
    void SetPageCount(int n);
    void SetTotal(int n);
    void UpdateButtons();

private:
    QAbstractButton *FAll, *FFirst, *FPrior, *FNext, *FLast;
    QSpinBox *FEdit;
};
