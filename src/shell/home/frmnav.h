#pragma once
#include <QWidget>

class TBGRATabControl;

// "业务导航": the home page. Four tabs of tiles (and, on the first, a link
// column), each standing for a registered view; captions come from the
// view registry when the page is built.
class Tfrmnav : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmnav(QWidget *parent = nullptr);
    TBGRATabControl *TabControl() const { return FTab; }

    // One tile or link of the home-page table.
    struct Entry {
        int Tab;
        bool Link; // link column instead of tile grid
        const char *Image;
        int ViewId; // 0: a gap
        int Kind;
        bool GroupEnd;
    };
    static const QList<Entry> &Table();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildNavigation();
    TBGRATabControl *FTab = nullptr;
};

// Registers the form class "Tfrmnav" with the view registry, so that the
// main window opens the home page as its first page.
void RegisterNavigationView();
