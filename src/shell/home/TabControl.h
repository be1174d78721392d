#pragma once
#include <QImage>
#include <QList>
#include <QWidget>

class TBGRABtnImgPanel;
class TFunListControl;
class TPaintPanel;
class TVerticalButtonGroup;

// The home page's control: a title band across the top, large picture tab
// buttons on the left with a pointer to the page, the active tab's tile
// grid under its section title in the middle and its links at the right.
class TBGRATabControl : public QWidget
{
    Q_OBJECT
public:
    struct TTabItem {
        TBGRABtnImgPanel *TabButton = nullptr;
        TVerticalButtonGroup *LinkList = nullptr;
        TFunListControl *TileGrid = nullptr;
        QString TabCaption;
        QImage SectionImage;
    };

    explicit TBGRATabControl(QWidget *parent = nullptr);

    TTabItem AddTab(const QString &caption, const QString &tabImage, const QString &sectionImage);
    // Ignored unless -1 <= index < tab count and index differs.
    void SetActiveTab(int index);
    int TabIndex() const { return FTabIndex; }
    int TabCount() const { return int(FTabs.size()); }
    const TTabItem &Tab(int i) const { return FTabs[i]; }

    int ButtonsTopMargin = 20;
    int TabSpacing = 5;
    int ButtonHeight = 100;
    int PageMargin = 30;
    int TitleImageHeight = 80;
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int w);
    int TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(int h);
    int RightWidth() const { return FRightWidth; }
    void SetRightWidth(int w);
    int RightButtonWidth() const { return FRightButtonWidth; }
    void SetRightButtonWidth(int w);

    // Widens the strip when a caption needs more room; never narrows it.
    void FitTabWidth();
    void Relayout();

    TPaintPanel *TitlePanel = nullptr;
    TPaintPanel *TabStrip = nullptr;
    TPaintPanel *PageArea = nullptr;
    QWidget *RightPanel = nullptr;

signals:
    void TabChanged(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placePanels();
    void drawTitle(QPainter &p, const QSize &size) const;
    void drawStrip(QPainter &p, const QSize &size) const;
    void drawPage(QPainter &p, const QSize &size) const;
    void drawTitleText(QPainter &p, const QSize &band, const QString &text, const QString &fontName, int size,
                       int x, int yOffset) const;

    QList<TTabItem> FTabs;
    int FTabIndex = -1;
    int FTabWidth = 140;
    int FTitleHeight = 64;
    int FRightWidth = 200;
    int FRightButtonWidth = 120;
    int FTabLeftMargin = 10;
    int FPointerWidth = 12;
    int FPointerGap = 5;
    int FMinCaptionWidth = 100;
    QImage FLogo, FBack;
};
