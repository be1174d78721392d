#pragma once
// What the four list bases with a main grid share: the tool bar strip, the
// hidden filter panel, the main grid with its helper and rows table, the
// hidden sizing panels, the data object, and the grid events turned into
// virtual hooks (Space ticks the selected rows before any hook sees it).
#include "controls/grid/CellParams.h"
#include "shell/baseforms/BaseForm.h"

#include <QStringList>

#include <memory>

class QToolBar;
class QVBoxLayout;
class TBaseDBGridEh;
class TBaseToolsBar;
class TDataGrid;
class TQMemTable;
class TRemoteApi;
class TSizePanel;

class TGridFormBase : public TBaseForm
{
    Q_OBJECT
public:
    explicit TGridFormBase(QWidget *parent = nullptr, bool sidePanels = true);
    ~TGridFormBase() override;

    QWidget *pnlOPTools;
    QToolBar *tlbMain;
    QWidget *pnlmaintop; // filters; hidden until a derived form shows it
    QWidget *pnlmain;
    QWidget *pnlmainmid; // holds the grid
    QVBoxLayout *MidLayout;
    TSizePanel *SplitBtm = nullptr;
    TSizePanel *SplitLft = nullptr;
    TSizePanel *SplitRgt = nullptr;
    QVBoxLayout *FormLayout;

    std::unique_ptr<TQMemTable> MainData;
    TDataGrid *MainGrid;
    std::unique_ptr<TBaseDBGridEh> MainGridHelper;
    std::unique_ptr<TBaseDBGridEh> DetailGridHelper;
    std::unique_ptr<TBaseToolsBar> ToolBar;
    std::unique_ptr<TRemoteApi> DataApi;
    bool FooterStyled = false;

    // Image numbers count from 1 in the shared tool images (0: none).
    void AddToolButton(const QString &caption, const QString &actionName, bool separatorAfter = false,
                       const QString &hint = QString(), int imageIndex = 0);
    void AddDropDownButton(const QString &caption, const QString &actionName, bool separatorAfter,
                           const QString &hint, int imageIndex, const QStringList &captions,
                           const QStringList &actionNames);
    // The named tool buttons act on the listed rows: enabled only while the
    // main grid lists one, following every change of the list.
    void EnableWithRows(const QStringList &actionNames);
    // EnableWithRows for the list actions that act on the current or the
    // ticked rows: 复制新增, 编辑, 删除 and 导出.
    void EnableRowActions();
    // Moves MainData to the row of that id (display updates off meanwhile).
    void LocateId(qint64 id);
    // The current row's id, 0 when there is none.
    qint64 CurrentId() const;

protected:
    // Grid hooks (empty here; a base calls those its views know).
    virtual void GridKeyUp(QObject *sender, int key, Qt::KeyboardModifiers shift) {}
    virtual void GridKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift) {}
    virtual void CellClick(int column) {}
    virtual void GetCellParams(TCellParams &params) {}
    virtual void DrawFooterCell(int column, const QRect &rect) {}
    virtual void GetFooterParams(int column, QString &text) {}
    virtual void GridPopup(QObject *sender) {}
    virtual void CellButtonClick(const QString &text) {}
    virtual void CellLinkClick(int column) {}

    // What each base does with the events it routes its own way.
    virtual void OnGridDoubleClick() {}
    virtual void OnGridSelectionChanged() {}
    virtual void OnCellParams(TCellParams &params);
    virtual void OnKeyRelease(int key, Qt::KeyboardModifiers shift);

    bool eventFilter(QObject *watched, QEvent *e) override;
};
