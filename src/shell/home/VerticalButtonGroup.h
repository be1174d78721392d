#pragma once
#include <QList>
#include <QWidget>

class TBGRATextButton;

// The column of text links of one home-page tab: buttons stacked from the
// top, ButtonSpacing between links and GroupSpacing after a group's end.
class TVerticalButtonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TVerticalButtonGroup(QWidget *parent = nullptr);

    int ActivePage = 0;
    // Appends a link to the view; answers its index.
    int AddButton(int viewId, int kind, bool groupEnd);
    const QList<TBGRATextButton *> &Buttons() const { return FButtons; }

    int ButtonHeight() const { return FButtonHeight; }
    int ButtonWidth() const { return FButtonWidth; }
    int ButtonSpacing() const { return FButtonSpacing; }
    int GroupSpacing() const { return FGroupSpacing; }
    void SetButtonHeight(int v);
    void SetButtonWidth(int v);
    void SetButtonSpacing(int v);
    void SetGroupSpacing(int v);
    // The height the visible links take.
    int ContentHeight() const;
    void Relayout();

private:
    QList<TBGRATextButton *> FButtons;
    int FButtonHeight = 32;
    int FButtonWidth = 120;
    int FButtonSpacing = 5;
    int FGroupSpacing = 15;
    int FTopMargin = 20;
    int FLeftMargin = 10;
};
