#pragma once
// The main window's page host: a tab strip over a stack of view forms. Page
// 0 (the navigation page) never closes; every other page's form is freed
// when its tab closes. A view class is re-used only among this host's own
// pages, so a page opened elsewhere is never taken over.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;

class TQPages : public QWidget
{
    Q_OBJECT
public:
    using TFactory = std::function<QWidget *(QWidget *parent)>;

    explicit TQPages(QWidget *parent = nullptr);
    ~TQPages() override;

    QTabBar *Tabs() const { return FTabs; }
    QStackedWidget *Stack() const { return FStack; }

    // The page of the class (re-selected) or a new one made by factory.
    QWidget *OpenPage(const QString &formClass, const TFactory &factory, const QString &caption,
                      bool newInstance = false);
    // Inserts the form's tab at index (-1: the end); answers the index used.
    int AddPage(int index, QWidget *form, const QString &caption, bool select);

    int PageCount() const;
    int SelectedIndex() const;
    void SelectPage(int index);
    QWidget *FormAt(int index) const;
    int IndexOfForm(const QWidget *form) const;
    QWidget *FindFormOfClass(const QString &formClass) const;
    // The selected page's form; nullptr for page 0 or no page.
    QWidget *ActiveForm() const;
    void CloseActivePage();
    void CloseAllButFirst();
    // Posts msg (wParam 0, lParam) to every page form but page 0, skipping the
    // selected one unless includeActive; answers whether the last post went.
    bool BroadcastToPages(int msg, int lParam, bool includeActive);
    // False for page 0; else the page's form is freed and its tab removed.
    bool TabCloseQuery(int index);
    void ApplyMainStyle();
    bool MainStyleApplied() const { return FMainStyle; }

    // n x ppi / 96, rounded.
    static int Scale96(int n, int ppi);

signals:
    // A page whose form is showing became the selected one.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TabClick(int index);
    void UpdateCloseButtons();
    void RemovePage(int index);

    QTabBar *FTabs = nullptr;
    QStackedWidget *FStack = nullptr;
    QList<QPointer<QWidget>> FForms;
    bool FMainStyle = false;
    bool FRemoving = false;
};
