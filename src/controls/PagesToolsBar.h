#pragma once
// A navigator strip for paged lists: first, previous, a page-number box,
// next, last and all. It pages nothing itself: it tells its owner which
// button was pressed and which page was typed, and enables its buttons from
// the page count and the current page (PagerEnableState).
#include "controls/PagerRule.h"

#include <QStringList>
#include <QWidget>

class QSpinBox;
class QToolButton;

enum TCustomPagesToolsBarBtn { pbFirst, pbPrior, pbMid, pbNext, pbLast, pbAll };
using TPagesToolsButtonSet = unsigned; // bit per kind; all six = 63

class TPagesToolsBar : public QWidget
{
    Q_OBJECT
public:
    explicit TPagesToolsBar(QWidget *parent = nullptr);
    ~TPagesToolsBar() override;

    TPagesToolsButtonSet VisibleButtons() const { return m_visible; }
    void SetVisibleButtons(TPagesToolsButtonSet v);
    int PageNum() const { return m_pageNum; }
    void SetPageNum(int v);
    int CountNum() const { return m_countNum; }
    void SetCountNum(int v);
    int PageIndex() const { return m_pageIndex; }
    void SetPageIndex(int v);
    int SpinEditValue() const;
    void SetSpinEditValue(int v);
    int SpinMinValue() const { return m_spinMin; }
    void SetSpinMinValue(int v);
    bool Flat() const { return m_flat; }
    void SetFlat(bool v);
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);

    QToolButton *Button(TCustomPagesToolsBarBtn kind) const { return m_buttons[kind]; }
    QSpinBox *SpinEdit() const { return m_spin; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void BeforeAction(TPagesToolsBar *sender, TCustomPagesToolsBarBtn button);
    void Clicked(TPagesToolsBar *sender, TCustomPagesToolsBarBtn button);
    void SpinEditChange(TPagesToolsBar *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    virtual void BtnClick(int index);

private:
    void UpdateButtons();
    void LayoutButtons();
    void ApplyHints();
    int VisibleCount() const;

    QToolButton *m_buttons[6] = {};
    QSpinBox *m_spin = nullptr;
    TPagesToolsButtonSet m_visible = 63;
    int m_pageNum = 0;
    int m_countNum = 0;
    int m_pageIndex = 0;
    int m_spinMin = 1;
    bool m_flat = false;
    QStringList m_hints;
    bool m_updating = false;
};
