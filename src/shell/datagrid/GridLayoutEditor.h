#pragma once
// The dialog "自定义显示样式": which columns of one grid show and in which
// order, each column's title, width, font, background and alignment, or a
// return to the declared layout. It edits the grid's rows of gridset and
// writes them on OK ("确认") or restore ("恢复默认").
#include "core/data/GridSetInfo.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

#include <functional>
#include <memory>

class QPushButton;
class QTabWidget;
class QWidget;
class TBaseDBGridEh;
class TDataGrid;
class TQMemTable;

class Tfrmgridlayout : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmgridlayout(QWidget *parent = nullptr);
    ~Tfrmgridlayout() override;

    void SetDefinitions(const QList<GridSetInfo> &definitions) { m_definitions = definitions; }
    void LoadRows(TQMemTable *rows, const QString &moduleNo);

    // The font and colour choosers (the standard dialogs unless replaced).
    std::function<bool(QFont &font, QColor &color)> ChooseFont;
    std::function<bool(QColor &color)> ChooseColor;

    // Form parts, named as the form names them.
    QWidget *pnlbtm;
    QPushButton *btnok;
    QPushButton *btncancel;
    QPushButton *btnRestore;
    QTabWidget *pcMain;
    QWidget *rztbshtGrid;
    TDataGrid *dbgrdhMain;
    TDataGrid *dbgrdhBak;
    QPushButton *btnMoveUp;
    QPushButton *btnMoveDown;
    QPushButton *btnLeft;
    QPushButton *btnRight;
    TQMemTable *dsmain() const { return m_main.get(); }
    TQMemTable *dsBak() const { return m_bak.get(); }

    void btnokClick();
    void btnRestoreClick();
    void btncancelClick() { reject(); }
    void btnRightClick();
    void btnLeftClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    // The edit button of the current cell of the shown-columns grid.
    void EditCurrentCell();

private:
    void defineFields(TQMemTable &t);
    void cellParams(struct TCellParams &p);

    std::unique_ptr<TQMemTable> m_main;
    std::unique_ptr<TQMemTable> m_bak;
    std::unique_ptr<TBaseDBGridEh> m_mainGrid;
    std::unique_ptr<TBaseDBGridEh> m_bakGrid;
    QList<GridSetInfo> m_definitions;
    QString m_moduleNo;
};

// Shows the editor modally on the rows; True when it closed with OK.
bool ShowLayoutEditor(TQMemTable *rows, const QString &moduleNo, const QList<GridSetInfo> &definitions,
                      QWidget *parent = nullptr);
// Lets tests drive the dialog that ShowLayoutEditor opens instead of its
// event loop: called with the dialog, answers the result code.
void SetLayoutEditorRunner(std::function<int(Tfrmgridlayout &)> runner);
