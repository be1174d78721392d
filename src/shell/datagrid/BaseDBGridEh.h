#pragma once
// The grid helper every list, dialog, tool and query view creates for each
// of its grids: it declares the columns in code, merges the user's saved
// layout (gridset of public.db, keyed by ModuleNo), puts the check column
// and the delete column "删" in front, sorts on a title click, forwards the
// grid's events to its own and owns the grid's popup menu with the built-in
// commands "CopyCurText", "PasteCurText", "SetLayout", "SaveLayout" and
// "ExportSelData".
//
// Order of use: SetGrid, the Add... declarations, the settings and events,
// SetDataSet, LoadLayout(24), then SetEditMode / SetCheckColumnVisible.
// Grid columns: 0 the check column, 1 the delete column, 2.. data columns.
// MouseCol and MouseRow count as the grid cells do: column 0 is the row
// indicator (so the check column is 1) and row 0 is the title row.
#include "controls/grid/CellParams.h"
#include "controls/grid/DataGrid.h"
#include "core/data/GridSetInfo.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QTableView;
class TBaseMenu;
class TDataGrid;
class TMemTableModel;
class TQMemTable;

class TBaseDBGridEh : public QObject
{
    Q_OBJECT
public:
    explicit TBaseDBGridEh(QObject *parent = nullptr);
    ~TBaseDBGridEh() override;

    // ---- binding ----
    void SetGrid(TDataGrid *grid);
    TDataGrid *Grid() const { return m_grid; }
    TMemTableModel *Model() const { return m_model; }
    void SetDataSet(TQMemTable *table);
    TQMemTable *DataSet() const;
    bool HasData() const;
    // With reattach and HasData the grid shows dataset; then an open empty
    // dataset is closed.
    void BindDataSet(TQMemTable *dataset, bool reattach);
    // Copies every row of source into target (emptied first), then shows it.
    void FillFrom(TQMemTable *source, TQMemTable *target);

    // ---- declarations ----
    void AddColumn(const QString &fieldName, const QString &title, int width, int visible,
                   bool textEditing = false, bool showButton = false, bool translate = false,
                   TColor titleFontColor = clNone, TColor footerFontColor = clNone,
                   const QString &alignType = QString());
    void AddColumnEx(const QString &fieldName, const QString &title, int width, int visible, int decimals,
                     int iscount, bool textEditing = false, bool translate = false, bool lockWidth = false,
                     bool showButton = false, bool showDropDown = false, TColor titleFontColor = clNone,
                     TColor footerFontColor = clNone, const QString &alignType = QString());
    void AddCheckColumn(const QString &fieldName, const QString &title, int width, int visible,
                        bool textEditing = false, bool translate = false, TColor titleFontColor = clNone,
                        TColor footerFontColor = clNone);
    // A right-aligned count of hours: 2.0 shows "2", 1.5 "1.5" and 0 blank.
    void AddHoursColumn(const QString &fieldName, const QString &title, int width);
    // Declarations may set the options that have no add argument (links,
    // dates, cell buttons) on the last definition of a field.
    GridSetInfo *Definition(const QString &fieldName);
    void AddPopupItem(const QString &caption, const QString &name, bool separatorAfter = false);

    // ---- layout ----
    void LoadLayout(int rowHeight = 24);
    void ReloadLayout();
    void SaveLayout(bool showMessage, bool reset);
    bool EditLayout();
    // The grid's data columns as the layout stores them (display order).
    QList<GridSetInfo> CurrentColumns() const;
    // Keeps a width the user drags under ModuleNo: written once the drag
    // has settled, at the latest when the helper goes. Only the dragged
    // columns' widths are written; the others keep their layout width.
    void KeepDraggedWidths();
    // After the dataset (re)opened: the cells follow the loaded fields, the
    // widths stay as shown, and each named column not being dragged now
    // fits its longest text, from its layout width up to maxWidth.
    void RefreshColumns(const QStringList &fitFields, int maxWidth);
    // Writes a dragged width not yet written; owners whose grid goes
    // before the helper call it first.
    void SavePendingWidths();

    // ---- columns ----
    int FindColumn(const QString &fieldName) const; // grid column, -1 when none
    int FindFieldColumn(const QString &fieldName) const;
    bool IsColumnAt(const QString &fieldName, const TCellParams &params) const;
    void SetColumnVisible(const QString &fieldName, bool visible);
    void SetColumnFooterFormat(const QString &fieldName, const QString &text, const QString &alignType,
                               const QColor &fontColor, int fontSize, bool bold);
    void SetColumnCellFormat(const QString &fieldName, bool wordWrap, const QString &alignType,
                             const QString &verticalAlign, const QColor &fontColor, int fontSize, bool bold);
    void StyleFooter(int column, double value, double centreValue);
    QString GetCurrentFieldName() const;
    void ClearCheckAllMark();
    // A cell-parameter step views attach: zero texts and "1900-01-01" blank.
    static void BlankZeroText(QObject *sender, TCellParams &params);

    // ---- settings ----
    QString ModuleNo;
    bool UseSavedLayout = false;
    bool TitleSort = false;
    bool DrawCellFrames = false;
    int FrameWidth = 2;
    int TitleFontSize = 0;
    bool CheckTotalOverride = false;
    int CheckTotal = 0;
    QList<QIcon> DeleteImages;
    QList<QIcon> LinkImages;
    bool CheckColumnVisible() const { return m_checkColumnVisible; }
    bool DeleteColumnVisible() const { return m_deleteColumnVisible; }
    bool EditMode() const { return m_editMode; }
    void SetEditMode(bool on);
    void ApplyEditMode(bool on);
    void SetCheckColumnVisible(bool on);
    void SetDeleteColumnVisible(bool on);
    void SetTitleSort(bool on) { TitleSort = on; }

    // ---- containers ----
    QList<GridSetInfo> Definitions;
    QHash<QString, GridSetInfo> DefinitionsByField;
    QMap<int, GridSetInfo> DefinitionsBySequence;
    QHash<QString, int> FieldColumns;
    QHash<QString, QString> SortFieldMap;
    TQMemTable *ColumnTable() const { return m_columnTable.get(); }
    TBaseMenu *Menu() const { return m_menu; }

    // ---- state ----
    int MouseCol = 0;
    int MouseRow = 0;
    int MouseX = 0;
    int MouseY = 0;

    // ---- popup commands ----
    void PopupCommand(const QString &name);
    void CopyCurText();
    void PasteCurText();
    void ExportSelData();
    // ExportSelData writes here without asking when set (tests, batch use).
    QString ExportFileName;

    // ---- events (each may be empty) ----
    std::function<void(const QString &name)> OnPopupCommand;
    std::function<void(QObject *sender)> OnPopup;
    std::function<void(QObject *sender)> OnEditButtonClick;
    std::function<void(int column)> OnLinkClick;
    std::function<void(TCellParams &params)> OnGetCellParams;
    std::function<void(int column)> OnDeleteClick;
    std::function<void(QObject *sender)> OnSelectionChanged;
    std::function<void()> OnCheckColumnClick;
    std::function<void(QPainter *painter, const QRect &rect, const TCellParams &params)> OnDrawColumnCell;
    std::function<void(QPainter *painter, const QRect &rect, int column)>
        OnDrawTitleCell; // real columns only
    std::function<void(int column, const QRect &rect)> OnDrawFooterCell;
    std::function<void(int column, QString &text)> OnGetFooterParams;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(int delta)> OnMouseWheel;
    std::function<void(QObject *sender)> OnDropDownClick;
    std::function<void()> OnCellDblClick;
    std::function<void()> OnLayoutChanged;
    std::function<void(const QString &fieldName)> OnCellButtonClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addDefinition(GridSetInfo info, const QString &callerName);
    void applyColumns(const QList<GridSetInfo> &merged);
    void rebuildFieldIndex();
    void fillColumnTable(const QList<GridSetInfo> &merged);
    void onTitleClicked(int column);
    void onDoubleClick(int row, int column);
    void onLinkClicked(int row, int column, bool doubleClick);
    QString fieldOfGridColumn(int column) const;

    QPointer<TDataGrid> m_grid;
    TMemTableModel *m_model = nullptr;
    TBaseMenu *m_menu = nullptr;
    std::unique_ptr<TQMemTable> m_columnTable;
    bool m_checkColumnVisible = true;
    bool m_deleteColumnVisible = false;
    bool m_editMode = false;
    // Writes the columns as the layout of ModuleNo.
    void writeColumns(QList<GridSetInfo> columns, bool showMessage);
    // The layout with the widths the user dragged, the others as loaded.
    void saveUserWidths();
    QTimer m_widthSave;
    QSet<QString> m_userWidths; // fields whose width the user dragged
    bool m_ownResize = false;   // widths set here are not the user's
    bool m_keepingWidths = false;
};
