#pragma once
// Base of the main window: status bar, the (hidden) tool-bar strip, the main
// panel with its middle area and three hidden sizing panels, and the support
// objects the main window works with: the menu builder, the tool-bar
// builder, the named actions and a data command object.
#include "shell/baseforms/RegProc.h"

#include <QMainWindow>
#include <QPixmap>

#include <memory>

class QMenuBar;
class QStatusBar;
class QToolBar;
class TBaseToolsBar;
class TMenuApi;
class TRemoteApi;
class TSizePanel;

class Tfrmbasemview : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfrmbasemview(QWidget *parent = nullptr);
    ~Tfrmbasemview() override;

    QStatusBar *sbMain = nullptr;
    QWidget *pnlOPTools = nullptr;
    QToolBar *tlbMain = nullptr;
    QWidget *pnlmain = nullptr;
    QWidget *pnlmidtop = nullptr;
    QWidget *pnlmainmid = nullptr;
    TSizePanel *SplitBtm = nullptr;
    TSizePanel *SplitRgt = nullptr;
    TSizePanel *SplitLft = nullptr;

    TMenuApi &MenuApi() const { return *FMenuApi; }
    TBaseToolsBar &ToolsBar() const { return *FToolsBar; }
    TRemoteApi &DataApi() const { return *FDataApi; }
    const TRegProc &Actions() const { return FActions; }

    // Builds the menu bar from the menu workbook (again).
    void BuildMainMenu(QMenuBar *menu);
    void RegisterAction(const QString &name, TRegProc::TMethod method);
    virtual void RefreshToolBarTexts();
    void ToolBarClick(const QString &actionName);
    // How often the background was drawn (once per new size).
    int BackgroundDraws() const { return FBackDraws; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    std::unique_ptr<TMenuApi> FMenuApi;
    std::unique_ptr<TBaseToolsBar> FToolsBar;
    std::unique_ptr<TRemoteApi> FDataApi;
    TRegProc FActions;
    QPixmap FBackground;
    int FBackDraws = 0;
};
