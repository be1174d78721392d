#pragma once
// The data grid of every list: a table view over a TMemTableModel with the
// title check mark of the "checked" column, sort markers, "a|b" titles drawn
// as a group band over their columns, row numbers, a footer strip kept in
// step with column sizes and scrolling, one delegate per column kind and a
// cell-parameters hook.
#include "controls/grid/CellParams.h"
#include "controls/grid/GridColumnLook.h"
#include "core/gridmodel/MemTableModel.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <QVector>

#include <functional>

class TGridFooter;
class TGridHeader;
class TGridDelegate;
class QPainter;

class TDataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDataGrid(QWidget *parent = nullptr);
    ~TDataGrid() override;

    // ---- model ----
    void SetModel(TMemTableModel *model);
    TMemTableModel *Model() const { return m_model; }

    // ---- columns ----
    int ColumnCount() const;
    TGridColumnLook &ColumnLook(int column); // grows the list as needed
    const TGridColumnLook &ColumnLook(int column) const;
    void SetColumnLook(int column, const TGridColumnLook &look);
    // Sizes, visibility and delegates follow the model's columns (widths
    // and visibility from GridSetInfo); looks are kept.
    void ApplyColumns();
    QString ColumnFieldName(int column) const;
    int ColumnOfField(const QString &fieldName) const; // -1 when none
    int CurrentColumn() const;                         // -1 when none

    // ---- options ----
    void SetEditMode(bool on); // editing of single cells, or whole-row multi-selection
    bool EditMode() const { return m_editMode; }
    void SetDrawCellFrames(bool on, int width = 2);
    void SetRowHeight(int height);
    int RowHeight() const { return m_rowHeight; }
    void SetFooterVisible(bool on);
    bool FooterVisible() const { return m_footerVisible; }
    void SetFooterRowHeight(int height);
    int FooterRowHeight() const { return m_footerHeight; }
    // Images of the delete column (image 0 shown) and of link columns.
    void SetDeleteImages(const QList<QIcon> &images) { m_deleteImages = images; }
    void SetLinkImages(const QList<QIcon> &images) { m_linkImages = images; }
    const QList<QIcon> &LinkImages() const { return m_linkImages; }
    const QList<QIcon> &DeleteImages() const { return m_deleteImages; }

    // ---- the title check mark ----
    // All ticked: at least one tick and as many as the total (CheckTotal when
    // overridden, else the row count).
    void SetCheckTotalOverride(bool on, int total);
    bool TitleCheckMark() const;
    void ClearCheckAllMark();
    void RefreshCheckMark();

    // ---- footer ----
    QString FooterText(int column) const; // the text the footer shows
    void RecomputeFooters();

    // ---- selection ----
    QList<int> SelectedRows() const; // visible table rows, ascending

    // ---- hooks ----
    std::function<void(TCellParams &)> OnGetCellParams;
    // Footer text of a column before drawing (after zero sums went blank).
    std::function<void(int column, QString &text)> OnGetFooterParams;

    // After a data cell, and after a title cell, was drawn.
    std::function<void(QPainter *painter, const QRect &rect, const TCellParams &params)> OnDrawColumnCell;
    std::function<void(QPainter *painter, const QRect &rect, int column)> OnDrawTitleCell;

    // Cell look after the grid's own and the hook's changes (tests, printing).
    TCellParams CellParams(int row, int column) const;

signals:
    void titleClicked(int column);         // any title, left button
    void titleCheckClicked();              // the check column's title
    void cellClicked(int row, int column); // left button
    void cellDoubleClicked(int row, int column);
    void checkCellClicked(int row);
    void deleteClicked(int row);
    void editButtonClicked(int column);
    void dropDownClicked(int column);
    void cellButtonClicked(int row, int column);
    void linkClicked(int row, int column, bool doubleClick);
    void mouseCellChanged(int row, int column); // cell under the pointer (-1: title / none)
    void spaceReleased();
    void selectionChangedByUser();
    void footerPainted(int column, const QRect &rect);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    friend class TGridDelegate;
    class QPainter;
    friend class TGridFooter;
    friend class TGridHeader;
    void onModelReset();
    void onCurrentRowFromModel(int row);
    void onChecksChanged();
    void placeFooter();
    void syncDelegates();
    void applySizeLimits(int column);

    QPointer<TMemTableModel> m_model;
    TGridHeader *m_header = nullptr;
    TGridFooter *m_footer = nullptr;
    QVector<TGridColumnLook> m_looks;
    QList<TGridDelegate *> m_delegates;
    QList<QIcon> m_deleteImages;
    QList<QIcon> m_linkImages;
    QVector<QString> m_footerTexts;
    bool m_footersDirty = true;
    bool m_editMode = false;
    bool m_drawFrames = false;
    int m_frameWidth = 2;
    int m_rowHeight = 24;
    bool m_footerVisible = true;
    int m_footerHeight = 24;
    bool m_checkTotalOverride = false;
    int m_checkTotal = 0;
    bool m_checkMark = false;
    bool m_syncingCurrent = false;
    bool m_userSelecting = false;
    QList<QMetaObject::Connection> m_modelConnections;
};
