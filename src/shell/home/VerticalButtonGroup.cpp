/*
 * Keeps a column of link buttons in the order they were added and positions them by hand, without
 * a Qt layout. AddButton and the four setters each end in Relayout, which places the visible
 * buttons and updates the minimum height. Set ActivePage before adding links, because it becomes
 * part of their object names.
 */
#include "VerticalButtonGroup.h"

#include "NavDispatch.h"
#include "TextButton.h"
#include "shell/registry/ViewRegistry.h"

TVerticalButtonGroup::TVerticalButtonGroup(QWidget *parent) : QWidget(parent) {}

int TVerticalButtonGroup::AddButton(int viewId, int kind, bool groupEnd)
{
    auto *b = new TBGRATextButton(this);
    b->ViewId = viewId;
    b->FunKind = kind;
    b->SetCaption(GetViewCaption(viewId));
    b->setObjectName(QStringLiteral("btn%1_%2").arg(ActivePage).arg(viewId));
    b->GroupEnd = groupEnd;
    // Must precede SetImageName, which loads the picture at this size.
    b->ImageSize = QSize(20, 20);
    b->SetImageName(QStringLiteral("STAR"));
    b->UseGradient = true;
    b->BorderWidth = 1;
    b->BorderColor = b->GradientEndColor;
    // Kind and view are read from the sender at the time of the click, so later changes to them
    // take effect.
    connect(b, &TBGRATextButton::PanelClick, this,
            [](TBGRATextButton *s) { RunNavAction(s->FunKind, s->ViewId); });
    // A new child counts as hidden until shown, and Relayout would skip it.
    b->show();
    FButtons << b;
    Relayout();
    return int(FButtons.size()) - 1;
}

void TVerticalButtonGroup::SetButtonHeight(int v)
{
    FButtonHeight = qMax(10, v);
    Relayout();
}

void TVerticalButtonGroup::SetButtonWidth(int v)
{
    FButtonWidth = qMax(50, v);
    Relayout();
}

void TVerticalButtonGroup::SetButtonSpacing(int v)
{
    FButtonSpacing = qMax(0, v);
    Relayout();
}

void TVerticalButtonGroup::SetGroupSpacing(int v)
{
    FGroupSpacing = qMax(0, v);
    Relayout();
}

int TVerticalButtonGroup::ContentHeight() const
{
    int v = 0, g = 0;
    for (const TBGRATextButton *b : FButtons)
        if (!b->isHidden()) {
            ++v;
            g += b->GroupEnd ? 1 : 0;
        }
    // With no visible button the first term would turn negative, so that case answers 0.
    return v == 0 ? 0 : (v - 1) * FButtonSpacing + v * FButtonHeight + g * FGroupSpacing;
}

void TVerticalButtonGroup::Relayout()
{
    int y = FTopMargin;
    bool afterGroup = false;
    for (int i = 0; i < FButtons.size(); ++i) {
        TBGRATextButton *b = FButtons[i];
        if (b->isHidden())
            continue;
        if (afterGroup)
            y += FGroupSpacing;
        b->setGeometry(FLeftMargin, y, FButtonWidth, FButtonHeight);
        y += FButtonHeight;
        afterGroup = b->GroupEnd;
        // A group end gets GroupSpacing alone, added only once another visible button follows.
        // With the defaults and the first of three links ending a group, the tops are 20, 67 and
        // 104.
        if (i + 1 < FButtons.size() && !b->GroupEnd)
            y += FButtonSpacing;
    }
    setMinimumHeight(FTopMargin + ContentHeight());
}
