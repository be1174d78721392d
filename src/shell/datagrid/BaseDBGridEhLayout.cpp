// Building the grid's columns from the declarations and the saved layout,
// and writing the layout back.
#include "shell/datagrid/BaseDBGridEh.h"

#include "controls/grid/DataGrid.h"
#include "controls/grid/GridFontText.h"
#include "core/data/ControlsOff.h"
#include "core/data/GridFormat.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/ui/Scaling.h"
#include "shell/datagrid/GridLayoutEditor.h"
#include "shell/datagrid/GridLayoutStore.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScopedValueRollback>

namespace
{

// Both "no colour" values are stored as empty text, so an unset colour does not look like a chosen
// one.
QString ColorTextOf(TColor c)
{
    return c == clNone || c == clDefault ? QString() : ColorToText(c);
}

} // namespace

// Rewrites the helper's column table from the merged list. The values go in by position, so a new
// one must be put at the place its field has in that table.
void TBaseDBGridEh::fillColumnTable(const QList<GridSetInfo> &merged)
{
    TQMemTable &t = *m_columnTable;
    TControlsOff off(&t);
    if (!t.Active())
        t.Open();
    t.EmptyDataSet();
    for (const GridSetInfo &g : merged) {
        t.AppendRecord({g.id,
                        g.moduleno,
                        g.name,
                        g.field_name,
                        g.display_name,
                        g.btn_caption,
                        g.is_show,
                        g.is_digit,
                        g.width,
                        g.sequence,
                        g.fix_sequence,
                        g.rec_no,
                        g.align_type,
                        g.font_name,
                        g.bg_color,
                        g.translate,
                        g.showbutton,
                        g.showcellbtn,
                        g.is_lockWidth,
                        g.showdropdown,
                        g.textediting,
                        g.checkbox,
                        g.showdate,
                        g.dateformat,
                        g.issort,
                        g.selfeild,
                        g.decimal,
                        g.iscount,
                        g.showlink,
                        g.islinkimg,
                        g.isdoubleclick,
                        ColorTextOf(g.titlefontcolor),
                        ColorTextOf(g.footerfontcolor)});
    }
    t.SetIndexFieldNames(QStringLiteral("fix_sequence"));
}

// Sets the two fixed columns in front of the merged ones, which moves merged entry i to grid
// column i + 2. The model gets its columns first, then each column its look, and ApplyColumns
// brings both into the view. Callers hold m_ownResize while this runs, so the widths set here are
// not taken for dragged ones.
void TBaseDBGridEh::applyColumns(const QList<GridSetInfo> &merged)
{
    if (!m_grid)
        return;
    GridSetInfo check;
    check.kind = TGridColumnKind::Check;
    check.field_name = QStringLiteral("checked");
    check.name = check.display_name = QStringLiteral(" ");
    check.width = 36;
    check.checkbox = true;
    check.is_show = m_checkColumnVisible ? 1 : 0;
    GridSetInfo del;
    del.kind = TGridColumnKind::Delete;
    del.name = del.display_name = GetLangText(QStringLiteral("删"));
    del.width = 32;
    del.is_show = m_deleteColumnVisible ? 1 : 0;

    QList<GridSetInfo> columns{check, del};
    columns << merged;
    m_model->SetColumns(columns);

    TGridColumnLook checkLook;
    // Equal least and greatest widths pin the column, so the user can't resize it.
    checkLook.minWidth = checkLook.maxWidth = 36;
    m_grid->SetColumnLook(0, checkLook);
    TGridColumnLook delLook;
    delLook.minWidth = delLook.maxWidth = 32;
    delLook.readOnly = true;
    m_grid->SetColumnLook(1, delLook);

    for (int i = 0; i < merged.size(); ++i) {
        const GridSetInfo &g = merged.at(i);
        TGridColumnLook look;
        look.titleFontColor = TColorToQColor(g.titlefontcolor);
        look.titleFontSize = TitleFontSize >= 1 ? TitleFontSize : 0;
        look.footerFontColor = TColorToQColor(g.footerfontcolor);
        if (!g.font_name.isEmpty()) {
            QFont f = m_grid->font();
            QColor c;
            TextToFont(g.font_name, f, c, true);
            look.hasFont = true;
            look.font = f;
            // A font colour equal to the grid's own text colour is not recorded, so such cells go
            // on following the grid's colour.
            if (c.isValid() && c != m_grid->palette().color(QPalette::WindowText))
                look.fontColor = c;
        }
        if (!g.bg_color.isEmpty())
            look.background = TColorToQColor(TextToColor(g.bg_color));
        if (g.showcellbtn) {
            look.cellButton = true;
            look.cellButtonCaption = g.btn_caption;
            // A locked width pins a column with cell buttons here, whichever of the branches below
            // it takes.
            if (g.is_lockWidth)
                look.minWidth = look.maxWidth = g.width;
        }
        // The kinds exclude each other in this order: link, check box, date, then the rest. A link
        // column therefore gets no edit button and no footer sum, even when its definition asks
        // for them.
        if (g.showlink) {
            look.link = true;
            look.linkImage = g.islinkimg;
        } else if (g.checkbox) {
            look.readOnly = !g.textediting;
            // A check box column is pinned to its width without is_lockWidth being set.
            look.minWidth = look.maxWidth = g.width;
        } else if (!g.showdate) {
            if (g.showbutton) {
                look.alwaysShowEditButton = true;
                look.buttonStyle = TCellButtonStyle::Ellipsis;
            }
            // This comes after the ellipsis test, so a column that asks for both buttons shows the
            // drop-down.
            if (g.showdropdown) {
                look.alwaysShowEditButton = true;
                look.buttonStyle = TCellButtonStyle::DropDown;
            }
            // Columns with iscount 1 to 3 get a footer sum; from 4 up only the width lock applies.
            // With decimal 2, iscount 4 and a locked width of 80, the column is pinned to 80 and
            // has no sum.
            if (g.decimal >= 0 && g.iscount >= 1) {
                if (g.is_lockWidth)
                    look.minWidth = look.maxWidth = g.width;
                if (g.iscount < 4) {
                    look.footerKind = TFooterKind::Sum;
                    look.footerFormat = NumberDisplayFormat(g.decimal, g.iscount);
                }
            }
        }
        m_grid->SetColumnLook(i + 2, look);
    }
    m_grid->ApplyColumns();
    m_grid->setColumnHidden(0, !m_checkColumnVisible);
    m_grid->setColumnHidden(1, !m_deleteColumnVisible);
    m_grid->SetLinkImages(LinkImages);
    m_grid->SetDeleteImages(DeleteImages);
    m_grid->SetDrawCellFrames(DrawCellFrames, FrameWidth);
    m_grid->SetCheckTotalOverride(CheckTotalOverride, CheckTotal);
}

// Numbers the declarations, merges the saved rows over them when UseSavedLayout is set, and builds
// the grid from the result. The declarations must be complete by now, since the numbering and the
// merge work on Definitions as it stands.
void TBaseDBGridEh::LoadLayout(int rowHeight)
{
    // While this is true, the sectionResized handler of KeepDraggedWidths ignores width changes.
    // The former value comes back on every way out of the method.
    const QScopedValueRollback<bool> own(m_ownResize, true);
    TControlsOff off(HasData() ? m_model->Table() : nullptr);
    FieldColumns.clear();
    DefinitionsBySequence.clear();
    for (int k = 0; k < Definitions.size(); ++k) {
        GridSetInfo &d = Definitions[k];
        d.moduleno = ModuleNo;
        // The three numbers start at 1 and follow the order of declaration, so the third declared
        // column gets 3 in each.
        d.sequence = d.fix_sequence = d.rec_no = k + 1;
        if (!DefinitionsBySequence.contains(k + 1))
            DefinitionsBySequence.insert(k + 1, d);
        // Keys are in lower case, and when a field is declared twice the first declaration keeps
        // the entry.
        if (!FieldColumns.contains(d.field_name.toLower()))
            FieldColumns.insert(d.field_name.toLower(), k + 1);
    }
    // This container holds copies, so each one is replaced to pick up the numbers just given and
    // any option set on the definition since it was added. The first definition with the same
    // field name is taken.
    for (auto it = DefinitionsByField.begin(); it != DefinitionsByField.end(); ++it) {
        for (const GridSetInfo &d : std::as_const(Definitions)) {
            if (d.field_name == it.value().field_name) {
                it.value() = d;
                break;
            }
        }
    }
    QList<GridSetInfo> merged = Definitions;
    bool write = false;
    if (UseSavedLayout) {
        QList<GridSetInfo> saved;
        QString msg;
        // An unreadable public.db leaves the declared layout, unsaved.
        if (GridLayoutStore::ReadRows(ModuleNo, saved, msg)) {
            const GridLayoutStore::MergeResult m = GridLayoutStore::Merge(Definitions, saved);
            merged = m.columns;
            write = m.needsWrite;
        }
    }
    fillColumnTable(merged);
    applyColumns(merged);
    // Saving has to follow applyColumns, because SaveLayout without reset reads the columns back
    // from the grid.
    if (UseSavedLayout && write)
        SaveLayout(false, false);
    rebuildFieldIndex();
    if (m_grid) {
        // A height above 24 is used as given, with a footer of 27. Anything else becomes the
        // scaled 24, so 30 stays 30 while 20 is not used.
        if (rowHeight > 24) {
            m_grid->SetRowHeight(rowHeight);
            m_grid->SetFooterRowHeight(27);
        } else {
            m_grid->SetRowHeight(ScaleFrom96PPI(24));
        }
    }
}

// Reads the stored rows again and rebuilds the columns from them, without looking at
// UseSavedLayout and without writing back what the merge adds. If the rows can't be read, the grid
// keeps its present columns. The row height is not touched.
void TBaseDBGridEh::ReloadLayout()
{
    const QScopedValueRollback<bool> own(m_ownResize, true);
    QList<GridSetInfo> saved;
    QString msg;
    if (!GridLayoutStore::ReadRows(ModuleNo, saved, msg))
        return;
    const GridLayoutStore::MergeResult m = GridLayoutStore::Merge(Definitions, saved);
    fillColumnTable(m.columns);
    applyColumns(m.columns);
    rebuildFieldIndex();
}

// Starts from the model's column definitions and overlays what the user can change in the view:
// position, visibility and width. The two fixed columns are skipped, and without a grid the list
// is empty.
QList<GridSetInfo> TBaseDBGridEh::CurrentColumns() const
{
    QList<GridSetInfo> out;
    if (!m_grid)
        return out;
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c < 2 || c >= m_model->columnCount())
            continue;
        GridSetInfo g = m_model->Column(c);
        g.is_show = m_grid->isColumnHidden(c) ? 0 : 1;
        // A hidden column reports width 0 in the view, so it keeps the model's width and has a
        // usable one when shown again.
        if (g.is_show == 1 && m_grid->columnWidth(c) > 0)
            g.width = m_grid->columnWidth(c);
        // The place is counted anew from 1 in visual order: a data column dragged to the front
        // gets 1 and the former first one 2.
        g.fix_sequence = int(out.size()) + 1;
        out << g;
    }
    return out;
}

// Needs the grid and ModuleNo to be set already, otherwise it does nothing. m_keepingWidths lets
// the connections be made once only; repeating them would run the save several times for one drag.
void TBaseDBGridEh::KeepDraggedWidths()
{
    if (!m_grid || ModuleNo.isEmpty() || m_keepingWidths)
        return;
    m_keepingWidths = true;
    m_widthSave.setSingleShot(true);
    m_widthSave.setInterval(400);
    connect(&m_widthSave, &QTimer::timeout, this, [this] { saveUserWidths(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        // Only data columns resized from outside the helper count: widths set by LoadLayout,
        // ReloadLayout and RefreshColumns arrive with m_ownResize set.
        if (m_ownResize || column < 2 || column >= m_model->columnCount())
            return;
        m_userWidths.insert(m_model->Column(column).field_name);
        // Each resize step starts the 400 ms anew, so a drag that sends many steps ends in a
        // single write.
        m_widthSave.start();
    });
}

// A running timer is the mark of an unwritten width. It is stopped before the save, so the same
// widths are not written a second time on timeout.
void TBaseDBGridEh::SavePendingWidths()
{
    if (!m_widthSave.isActive())
        return;
    m_widthSave.stop();
    // Without its grid the layout would read as no columns at all.
    if (m_grid)
        saveUserWidths();
}

void TBaseDBGridEh::saveUserWidths()
{
    // Only the widths the user set: a column fitted to today's names keeps
    // its layout width, so it fits again to tomorrow's.
    QList<GridSetInfo> columns = CurrentColumns();
    // CurrentColumns gives the widths as shown, so the undragged ones are set back to the model's.
    // A column with layout width 80, fitted to 130 and never dragged, is written as 80.
    for (GridSetInfo &g : columns) {
        const int c = m_model->ColumnOfField(g.field_name);
        if (c >= 2 && !m_userWidths.contains(g.field_name))
            g.width = m_model->Column(c).width;
    }
    writeColumns(columns, false);
}

// Notes the shown widths, lets ApplyColumns rebuild the view, puts the widths back and then fits
// the named columns. The widths have to be read first, since the rebuild may replace them with
// those of the layout.
void TBaseDBGridEh::RefreshColumns(const QStringList &fitFields, int maxWidth)
{
    if (!m_grid)
        return;
    const QScopedValueRollback<bool> own(m_ownResize, true);
    const int n = m_model->columnCount();
    QList<int> widths;
    for (int c = 0; c < n; ++c)
        widths << m_grid->columnWidth(c);
    m_grid->ApplyColumns();
    // A hidden column was noted with width 0 and is passed over, as that would not be a width to
    // restore.
    for (int c = 2; c < n; ++c)
        if (!m_grid->isColumnHidden(c) && widths.at(c) > 0)
            m_grid->setColumnWidth(c, widths.at(c));
    const QFontMetrics cell(m_grid->font());
    const QFontMetrics title(m_grid->horizontalHeader()->font());
    // The fitted width is the longest text plus 12, limited to maxWidth but not below the layout
    // width. With layout width 80 and maxWidth 200, a text of 120 gives 132, one of 250 gives 200
    // and one of 40 leaves 80. A layout width of 240 stays 240, although it is above maxWidth.
    for (const QString &field : fitFields) {
        const int c = m_model->ColumnOfField(field);
        const GridSetInfo *declared = Definition(field);
        // A width the user is setting now stays as it is.
        if (c < 2 || !declared || m_userWidths.contains(field) || m_grid->isColumnHidden(c))
            continue;
        // The title's last part: grouped titles read "group|title".
        int fit = title.horizontalAdvance(m_model->Column(c).display_name.section(QLatin1Char('|'), -1));
        // Every row is measured by its display text, so the cost grows with rows times named
        // fields.
        for (int r = 0; r < m_model->rowCount(); ++r)
            fit = qMax(fit, cell.horizontalAdvance(m_model->DisplayText(r, c)));
        // The layout's width (declared, or stored: the user's, or another
        // view's under the same key) is the least; one that would cut the
        // longest text widens to it.
        m_grid->setColumnWidth(c, qMax(m_model->Column(c).width, qMin(fit + 12, maxWidth)));
    }
}

// With reset the declared columns are written, in the order of their sequence numbers as the map
// yields them; otherwise the grid's present state is. A reset changes the stored rows only, and
// the grid follows at the next ReloadLayout or LoadLayout.
void TBaseDBGridEh::SaveLayout(bool showMessage, bool reset)
{
    QList<GridSetInfo> columns;
    if (reset) {
        for (const GridSetInfo &d : std::as_const(DefinitionsBySequence))
            columns << d;
    } else {
        columns = CurrentColumns();
    }
    writeColumns(columns, showMessage);
}

// The list is taken by value because each entry is stamped with ModuleNo before writing. The rows
// already stored are read first, since SaveStatements works from both lists; if that read fails,
// nothing is written.
void TBaseDBGridEh::writeColumns(QList<GridSetInfo> columns, bool showMessage)
{
    QList<GridSetInfo> existing;
    QString msg;
    if (!GridLayoutStore::ReadRows(ModuleNo, existing, msg))
        return;
    for (GridSetInfo &c : columns)
        c.moduleno = ModuleNo;
    // An error text is shown even when showMessage is false; the flag governs only the message of
    // success.
    if (!GridLayoutStore::Execute(GridLayoutStore::SaveStatements(ModuleNo, existing, columns), msg)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return;
    }
    if (showMessage)
        ShowMessageBox(GetLangText(QStringLiteral("保存成功")));
}

// Prepares an in-memory copy of the stored rows and opens the editor on it. The result is the
// editor's own, and PopupCommand reloads the grid when it is true; each failure on the way returns
// false.
bool TBaseDBGridEh::EditLayout()
{
    QString msg;
    QList<GridSetInfo> existing;
    if (!GridLayoutStore::ReadRows(ModuleNo, existing, msg)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return false;
    }
    // A grid that never saved its layout gets its rows first, so the editor
    // has every column to show.
    if (existing.isEmpty() && m_model->columnCount() > 2)
        SaveLayout(false, false);
    TQMemTable rows;
    const TSqlParams params{
        {QStringLiteral("font"), GetLangText(QStringLiteral("字体"))},
        {QStringLiteral("back"), GetLangText(QStringLiteral("背景"))},
        {QStringLiteral("left"), GetLangText(QStringLiteral("居左"))},
        {QStringLiteral("centre"), GetLangText(QStringLiteral("居中"))},
        {QStringLiteral("right"), GetLangText(QStringLiteral("居右"))},
        {QStringLiteral("m"), ModuleNo},
    };
    // The translated words are bound as parameters and come back as extra columns beside the
    // stored ones. A row without align_type falls to the else branch and gets the word for left,
    // which the loop further down corrects for number columns.
    const QString sql = QStringLiteral(
        "select *,:font as font_show,:back as bg_color_ext,(case align_type when 'align_left' then :left "
        "when 'align_center' then :centre when 'align_right' then :right else :left end) as align_type_ext "
        "from gridset where moduleno=:m order by fix_sequence");
    if (!LocalOpenSQL(rows, sql, msg, GridLayoutStore::kConnection, params)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return false;
    }
    if (!rows.Active())
        return false;
    // Texts read from the file: make room for the words written below.
    TQMemTable editable;
    // The definitions are taken over in their order, because the rows are copied into the new
    // table by position.
    QList<TFieldDef> defs = rows.FieldDefs();
    for (TFieldDef &d : defs) {
        if (IsTextFieldType(d.DataType) || d.DataType == ftUnknown) {
            d.DataType = ftWideString;
            d.Size = 0;
        }
    }
    editable.SetFieldDefs(defs);
    editable.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        QVariantList values;
        for (int f = 0; f < rows.FieldCount(); ++f)
            values << rows.Field(f)->Value();
        editable.AppendRecord(values);
    }
    // Rows without an alignment get the one their declaration implies: right for is_digit 1, left
    // for the others and for a field no longer declared. Code and shown word are set together so
    // they agree, and only in the copy, not in the stored rows.
    for (editable.First(); !editable.Eof(); editable.Next()) {
        if (!editable.FieldByName(QStringLiteral("align_type"))->AsString().isEmpty())
            continue;
        const QString field = editable.FieldByName(QStringLiteral("field_name"))->AsString();
        bool digit = false;
        for (const GridSetInfo &d : std::as_const(Definitions)) {
            if (d.field_name.compare(field, Qt::CaseInsensitive) == 0) {
                digit = d.is_digit == 1;
                break;
            }
        }
        editable.Edit();
        editable.FieldByName(QStringLiteral("align_type"))
            ->SetAsString(digit ? QStringLiteral("align_right") : QStringLiteral("align_left"));
        editable.FieldByName(QStringLiteral("align_type_ext"))
            ->SetAsString(GetLangText(digit ? QStringLiteral("居右") : QStringLiteral("居左")));
        editable.Post();
    }
    // The loop has left the table at its end, so the editor is given it back on the first row.
    editable.First();
    return ShowLayoutEditor(&editable, ModuleNo, Definitions, m_grid);
}
