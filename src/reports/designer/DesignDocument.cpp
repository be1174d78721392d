/*
 * Holds the edit logic of a report template. An edit is a function run on a copy of the template;
 * Apply compares the copy with the current one and, if it was accepted and differs, pushes a
 * command holding both versions. Pushing runs the command's redo at once, and that puts the new
 * version in place and emits Changed, so edits, undo and redo share one path through Replace.
 * Table cell edits go through ApplyTable, which adds the checks for a table and refits the
 * object's frame. Objects are addressed by band and index, so a reference is only good until
 * objects are removed or reordered.
 */
#include "reports/designer/DesignDocument.h"

#include "reports/engine/ReportGrid.h"

#include <QRegularExpression>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Both indices are checked, the band first because its object list is read next. A default
// TDesignRef (-1, -1) fails here, so it can stand for "nothing selected".
bool validRef(const TReportTemplate &t, const TDesignRef &ref)
{
    return ref.Band >= 0 && ref.Band < t.Bands.size() && ref.Object >= 0 &&
           ref.Object < t.Bands.at(ref.Band).Objects.size();
}

// The pointer leads into the lists of the template passed in. Inside an edit that is the working
// copy, and appending to or removing from the band's objects can leave the pointer dangling.
TReportObject *objectOf(TReportTemplate &t, const TDesignRef &ref)
{
    return validRef(t, ref) ? &t.Bands[ref.Band].Objects[ref.Object] : nullptr;
}

// Stem of a generated name; UniqueName adds the number. A table gets "Table", so a generated name
// such as "Table1" can't equal the "TimeTable" that IsTimetable looks for.
QString baseNameOf(TReportObjectKind kind)
{
    switch (kind) {
    case TReportObjectKind::Text:
        return QStringLiteral("Text");
    case TReportObjectKind::Line:
        return QStringLiteral("Line");
    case TReportObjectKind::Rect:
        return QStringLiteral("Rect");
    case TReportObjectKind::Image:
        return QStringLiteral("Picture");
    case TReportObjectKind::Table:
        return QStringLiteral("Table");
    case TReportObjectKind::Diagonal:
        return QStringLiteral("Diagonal");
    case TReportObjectKind::Grid:
        return QStringLiteral("ReportGrid");
    }
    return QStringLiteral("Object");
}

// "source.field" references inside the [expressions] of a text; quoted
// strings are skipped and plain numbers (1.5) are not references.
void collectRefs(const QString &text, QSet<QString> &out)
{
    // The class excludes both brackets, so with nested brackets only the innermost pair matches.
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    // Groups 1 and 2 are the source, quoted or bare, and groups 3 and 4 the field likewise. Spaces
    // around the dot are accepted, and a bare name may hold letters of any script, digits and
    // underscores.
    static const QRegularExpression ref(
        QStringLiteral("(?:\"([^\"]+)\"|([\\p{L}\\p{N}_]+))\\s*\\.\\s*(?:\"([^\"]+)\"|([\\p{L}\\p{N}_]+))"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    for (auto b = bracket.globalMatch(text); b.hasNext();) {
        QString expr = b.next().captured(1);
        // Blanking the literals first keeps a dot inside them from looking like a reference:
        // "[F('a.b', Orders.\"Total\")]" becomes "F('', Orders.\"Total\")" and yields only
        // "Orders.Total".
        expr.replace(quoted, QStringLiteral("''"));
        for (auto m = ref.globalMatch(expr); m.hasNext();) {
            const auto r = m.next();
            const QString source = r.captured(1).isEmpty() ? r.captured(2) : r.captured(1);
            const QString field = r.captured(3).isEmpty() ? r.captured(4) : r.captured(3);
            // For 1.5 the pattern sees source "1" and field "5"; a source made only of digits
            // marks it as a number.
            if (digits.match(source).hasMatch())
                continue;
            out.insert(source + QLatin1Char('.') + field);
        }
    }
}

// A content can refer to data in two ways, by expressions in its text and by a direct field
// binding. A binding without its own data set counts against the band's source: field "Qty" in a
// band on "Items" gives "Items.Qty".
void collectContent(const TReportTextContent &c, const QString &bandSource, QSet<QString> &out)
{
    collectRefs(c.Text, out);
    if (!c.DataField.isEmpty())
        out.insert((c.DataSet.isEmpty() ? bandSource : c.DataSet) + QLatin1Char('.') + c.DataField);
}

} // namespace

// One edit: the template before and after it.
class TDesignCommand : public QUndoCommand
{
public:
    // Both templates are kept whole, so undo needs no inverse for each kind of edit. The raw
    // document pointer stays valid because the undo stack that owns the commands is itself a child
    // of the document.
    TDesignCommand(TDesignDocument *doc, const QString &text, TReportTemplate before, TReportTemplate after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_doc->Replace(m_before); }
    void redo() override { m_doc->Replace(m_after); }

private:
    TDesignDocument *m_doc;
    TReportTemplate m_before, m_after;
};

TDesignDocument::TDesignDocument(QObject *parent) : QObject(parent), m_undo(new QUndoStack(this)) {}

TDesignDocument::~TDesignDocument() = default;

void TDesignDocument::Load(const TReportTemplate &report)
{
    // The old commands hold snapshots of the previous template; left in the stack, an undo would
    // bring that template back over the loaded one.
    m_undo->clear();
    m_template = report;
    m_undo->setClean();
    emit Changed();
}

bool TDesignDocument::IsModified() const
{
    // The clean mark is a position in the history, so undoing back to the saved state makes the
    // document unmodified again. If a new edit replaces the redo branch that held the mark, the
    // document stays modified until the next save.
    return !m_undo->isClean();
}

void TDesignDocument::MarkSaved()
{
    m_undo->setClean();
}

// Called by the commands for undo and redo. It must not push anything itself, since it runs while
// the stack is executing a command. Pointers got earlier from Object() or Band() must not be used
// after it.
void TDesignDocument::Replace(const TReportTemplate &report)
{
    m_template = report;
    emit Changed();
}

// The edit works on a copy, so it may return false halfway through and its partial changes vanish
// with the copy. An edit that returns true but leaves the template equal is dropped too, which
// keeps empty steps out of the history.
bool TDesignDocument::Apply(const QString &text, const std::function<bool(TReportTemplate &)> &edit)
{
    TReportTemplate after = m_template;
    if (!edit(after) || after == m_template)
        return false;
    // push() calls redo() straight away, so m_template is already the new version and Changed has
    // been emitted when this returns. The stack takes ownership of the command.
    m_undo->push(new TDesignCommand(this, text, m_template, std::move(after)));
    return true;
}

// Cell and grid edits of ordinary tables. The reference, the kind and the timetable rule are
// checked before the callback runs, so callbacks only check their own rows and columns. Refusals
// reach the caller through Apply.
bool TDesignDocument::ApplyTable(const TDesignRef &ref, const QString &text,
                                 const std::function<bool(TReportTable &)> &edit)
{
    return Apply(text, [&](TReportTemplate &t) {
        TReportObject *o = objectOf(t, ref);
        if (!o || o->Kind != TReportObjectKind::Table || IsTimetable(*o) || !edit(o->Table))
            return false;
        // The object's frame follows its grid.
        o->Width = o->Table.TotalWidth();
        o->Height = o->Table.TotalHeight();
        return true;
    });
}

// The pointer is for short use: any edit, undo, redo or load replaces the template it points into.
// Band() has the same limit.
const TReportObject *TDesignDocument::Object(const TDesignRef &ref) const
{
    return validRef(m_template, ref) ? &m_template.Bands.at(ref.Band).Objects.at(ref.Object) : nullptr;
}

const TReportBand *TDesignDocument::Band(int band) const
{
    return band >= 0 && band < m_template.Bands.size() ? &m_template.Bands.at(band) : nullptr;
}

QRectF TDesignDocument::ObjectRect(const TReportObject &o)
{
    // normalized() swaps the edges when a width or height is negative, so the result always has a
    // non-negative size.
    return QRectF(o.Left, o.Top, o.Width, o.Height).normalized();
}

bool TDesignDocument::IsTimetable(const TReportObject &object)
{
    return object.Kind == TReportObjectKind::Table && object.Name == QLatin1String("TimeTable");
}

double TDesignDocument::Snap(double units)
{
    // Halves round away from zero: 2.5 mm becomes 3 mm and -2.5 mm becomes -3 mm. A value already
    // on a whole millimetre comes back unchanged, so repeated snapping does not drift.
    return std::round(units / kReportUnitsPerMm) * kReportUnitsPerMm;
}

// Builds the object only; it enters the template through AddObject, which also settles its name.
// Negative positions are pulled to 0 before snapping.
TReportObject TDesignDocument::NewObject(TDesignTool tool, QPointF pos)
{
    TReportObject o = tool == TDesignTool::Grid ? NewReportGridObject() : TReportObject();
    o.Left = Snap(std::max(0.0, pos.x()));
    o.Top = Snap(std::max(0.0, pos.y()));
    const double mm = kReportUnitsPerMm;
    switch (tool) {
    case TDesignTool::Text:
        o.Kind = TReportObjectKind::Text;
        o.Width = 40 * mm;
        o.Height = 6 * mm;
        o.Content.Text = S("文本");
        break;
    case TDesignTool::Line:
        o.Kind = TReportObjectKind::Line;
        o.Width = 40 * mm;
        // Zero height makes the line horizontal, as it is drawn from the top left to the bottom
        // right corner of its rectangle.
        o.Height = 0;
        break;
    case TDesignTool::Rect:
        o.Kind = TReportObjectKind::Rect;
        o.Width = 30 * mm;
        o.Height = 20 * mm;
        o.Frame.Sides = fsAll;
        break;
    case TDesignTool::Image:
        o.Kind = TReportObjectKind::Image;
        o.Width = 30 * mm;
        o.Height = 30 * mm;
        break;
    case TDesignTool::Table:
        o.Kind = TReportObjectKind::Table;
        o.Table.SetColumnCount(3);
        o.Table.SetRowCount(3);
        for (int c = 0; c < 3; ++c)
            o.Table.SetColumnWidth(c, 20 * mm);
        for (int r = 0; r < 3; ++r)
            o.Table.SetRowHeight(r, 6 * mm);
        // The frame is taken from the grid, here 60 by 18 mm, so the two agree from the start.
        o.Width = o.Table.TotalWidth();
        o.Height = o.Table.TotalHeight();
        break;
    case TDesignTool::Diagonal:
        o.Kind = TReportObjectKind::Diagonal;
        o.Width = 30 * mm;
        o.Height = 12 * mm;
        // Three labels split at the semicolons; the painter puts them at the top right, in the
        // middle and at the bottom left.
        o.Content.Text = S("星期;课程;节次");
        o.Content.Font.Size = 8;
        o.Frame.Sides = fsAll;
        break;
    case TDesignTool::Grid:
        o.Width = 100 * mm;
        o.Height = 30 * mm;
        break;
    }
    return o;
}

QString TDesignDocument::FieldExpression(const QString &source, const QString &field)
{
    // Source "Orders" and field "Total" give [Orders."Total"], a form collectRefs reads back. The
    // two-argument arg() fills both places in one pass, so a "%2" inside the source name is not
    // replaced.
    return QStringLiteral("[%1.\"%2\"]").arg(source, field);
}

// Takes the lowest free number: with Text1 and Text3 present the answer is Text2. The template is
// a parameter because edits must search their working copy, which may already hold objects that
// m_template lacks.
QString TDesignDocument::UniqueName(const TReportTemplate &report, const QString &base) const
{
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!report.FindObject(name))
            return name;
    }
}

int TDesignDocument::AddObject(int band, TReportObject object)
{
    int index = -1;
    Apply(S("添加对象"), [&](TReportTemplate &t) {
        if (band < 0 || band >= t.Bands.size())
            return false;
        // A name that is given and still free is kept; an empty or taken one is replaced.
        if (object.Name.isEmpty() || t.FindObject(object.Name))
            object.Name = UniqueName(t, baseNameOf(object.Kind));
        // Read before the append, when the size is the index the new object will get. A refused
        // edit never reaches this line and leaves the -1.
        index = int(t.Bands[band].Objects.size());
        t.Bands[band].Objects.append(object);
        return true;
    });
    return index;
}

int TDesignDocument::AddField(int band, QPointF pos, const QString &source, const QString &field)
{
    if (field.isEmpty())
        return -1;
    TReportObject o = NewObject(TDesignTool::Text, pos);
    // Without a source the name itself becomes the expression, as for variables and function
    // calls: "CurrToBigNum(0)" gives "[CurrToBigNum(0)]".
    o.Content.Text = source.isEmpty() ? QStringLiteral("[%1]").arg(field) : FieldExpression(source, field);
    return AddObject(band, o);
}

// All or nothing: one invalid reference or a timetable in the list refuses the whole move. The new
// position is snapped, not the distance, so an object off the grid lands on it; when all are on
// the grid, a move under half a millimetre changes nothing and returns false. A reference listed
// twice moves its object twice.
bool TDesignDocument::MoveObjects(const QList<TDesignRef> &refs, double dx, double dy)
{
    return Apply(S("移动对象"), [&](TReportTemplate &t) {
        for (const TDesignRef &ref : refs) {
            TReportObject *o = objectOf(t, ref);
            if (!o || IsTimetable(*o))
                return false;
            o->Left = Snap(o->Left + dx);
            o->Top = Snap(o->Top + dy);
        }
        return !refs.isEmpty();
    });
}

bool TDesignDocument::SetGeometry(const TDesignRef &ref, const QRectF &rect)
{
    return Apply(S("调整大小"), [&](TReportTemplate &t) {
        TReportObject *o = objectOf(t, ref);
        if (!o || IsTimetable(*o))
            return false;
        o->Left = Snap(rect.left());
        o->Top = Snap(rect.top());
        // A line keeps 0 on the side it is drawn along; other objects are
        // at least 1 mm.
        const double minimum = o->Kind == TReportObjectKind::Line ? 0.0 : kReportUnitsPerMm;
        // Snapping can round a small size to 0, so the minimum is applied after it: 0.3 mm snaps
        // to 0 and is raised to 1 mm.
        const double w = std::max(minimum, Snap(rect.width()));
        const double h = std::max(minimum, Snap(rect.height()));
        if (o->Kind == TReportObjectKind::Table) {
            // Rows and columns share the new size in their proportions.
            const double tw = o->Table.TotalWidth(), th = o->Table.TotalHeight();
            for (int c = 0; c < o->Table.ColumnCount(); ++c)
                o->Table.SetColumnWidth(c, tw > 0 ? o->Table.ColumnWidth(c) * w / tw
                                                  : w / o->Table.ColumnCount());
            for (int r = 0; r < o->Table.RowCount(); ++r)
                o->Table.SetRowHeight(r, th > 0 ? o->Table.RowHeight(r) * h / th : h / o->Table.RowCount());
        }
        o->Width = w;
        o->Height = h;
        return true;
    });
}

bool TDesignDocument::DeleteObjects(const QList<TDesignRef> &refs)
{
    return Apply(S("删除对象"), [&](TReportTemplate &t) {
        QList<TDesignRef> sorted = refs;
        // All references are checked before the first removal, while the indices still mean what
        // the caller meant.
        for (const TDesignRef &ref : sorted) {
            const TReportObject *o = objectOf(t, ref);
            if (!o || IsTimetable(*o))
                return false;
        }
        // From the back, so the indices still to go stay right.
        std::sort(sorted.begin(), sorted.end(), [](const TDesignRef &a, const TDesignRef &b) {
            return a.Band != b.Band ? a.Band > b.Band : a.Object > b.Object;
        });
        // A duplicate would remove a second object, the one that slid into the freed index.
        // Sorting has put equal references side by side, as unique() needs.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (const TDesignRef &ref : sorted)
            t.Bands[ref.Band].Objects.removeAt(ref.Object);
        return !sorted.isEmpty();
    });
}

QList<TDesignRef> TDesignDocument::Paste(int band, const QVector<TReportObject> &objects)
{
    QList<TDesignRef> added;
    Apply(S("粘贴"), [&](TReportTemplate &t) {
        if (band < 0 || band >= t.Bands.size() || objects.isEmpty())
            return false;
        for (TReportObject o : objects) {
            // A copy of the timetable would be a second "TimeTable": it
            // becomes an ordinary table.
            o.Name = UniqueName(t, baseNameOf(o.Kind));
            o.Left = Snap(o.Left + 5 * kReportUnitsPerMm);
            o.Top = Snap(o.Top + 5 * kReportUnitsPerMm);
            // The size before the append is the index of the copy, so the returned references can
            // be used to select the pasted objects.
            added << TDesignRef{band, int(t.Bands[band].Objects.size())};
            t.Bands[band].Objects.append(o);
        }
        return true;
    });
    return added;
}

bool TDesignDocument::SetObject(const TDesignRef &ref, const TReportObject &object)
{
    return Apply(S("修改属性"), [&](TReportTemplate &t) {
        TReportObject *o = objectOf(t, ref);
        if (!o)
            return false;
        if (IsTimetable(*o)) {
            // Only the frame is taken; fonts go through SetTableStyle.
            o->Frame = object.Frame;
            return true;
        }
        if (object.Name.trimmed().isEmpty())
            return false;
        // The search also finds the object itself when its name is unchanged, so only a different
        // object with that name is a conflict.
        const TReportObject *same = t.FindObject(object.Name);
        if (same && same != o)
            return false; // names are unique: the layout finds objects by name
        // Kind and grid stay: cells change through the table edits.
        const TReportObjectKind kind = o->Kind;
        const TReportTable table = o->Table;
        *o = object;
        o->Kind = kind;
        if (kind == TReportObjectKind::Table) {
            o->Table = table;
            o->Width = table.TotalWidth();
            o->Height = table.TotalHeight();
        }
        return true;
    });
}

bool TDesignDocument::SetBandHeight(int band, double units)
{
    return Apply(S("调整区域高度"), [&](TReportTemplate &t) {
        if (band < 0 || band >= t.Bands.size())
            return false;
        t.Bands[band].Height = std::max(kReportUnitsPerMm, Snap(units));
        return true;
    });
}

bool TDesignDocument::SetBand(int band, const TReportBand &props)
{
    return Apply(S("修改区域属性"), [&](TReportTemplate &t) {
        if (band < 0 || band >= t.Bands.size())
            return false;
        // The assignment below replaces the band with its object list, so the list is set aside
        // and put back. Objects carried in props are ignored. Unlike SetBandHeight, the height is
        // not snapped, only held to at least 1 mm.
        const QVector<TReportObject> objects = t.Bands[band].Objects;
        t.Bands[band] = props;
        t.Bands[band].Objects = objects;
        t.Bands[band].Height = std::max(kReportUnitsPerMm, props.Height);
        return true;
    });
}

bool TDesignDocument::SetPage(const TReportPageSetup &page)
{
    return Apply(S("修改页面设置"), [&](TReportTemplate &t) {
        // A page must keep some printable room.
        if (page.PaperWidth <= 0 || page.PaperHeight <= 0 ||
            !ReportPaperFits(page.PaperWidth, page.PaperHeight) || page.PrintableWidth() <= 0 ||
            page.PrintableHeight() <= 0 || page.Rows < 1 || page.RowGap < 0 || page.LeftMargin < 0 ||
            page.TopMargin < 0 || page.RightMargin < 0 || page.BottomMargin < 0)
            return false;
        t.Page = page;
        return true;
    });
}

bool TDesignDocument::SetColumnWidth(const TDesignRef &ref, int col, double units)
{
    return ApplyTable(ref, S("调整列宽"), [&](TReportTable &table) {
        if (col < 0 || col >= table.ColumnCount())
            return false;
        // The neighbours keep their widths, so the table grows or shrinks by the difference and
        // ApplyTable refits the frame.
        table.SetColumnWidth(col, std::max(kReportUnitsPerMm, Snap(units)));
        return true;
    });
}

bool TDesignDocument::SetRowHeight(const TDesignRef &ref, int row, double units)
{
    return ApplyTable(ref, S("调整行高"), [&](TReportTable &table) {
        if (row < 0 || row >= table.RowCount())
            return false;
        table.SetRowHeight(row, std::max(kReportUnitsPerMm, Snap(units)));
        return true;
    });
}

bool TDesignDocument::SetCellText(const TDesignRef &ref, int row, int col, const QString &text)
{
    return ApplyTable(ref, S("修改单元格"), [&](TReportTable &table) {
        TReportTableCell *cell = table.EditCell(row, col);
        // A covered cell lies under a joined neighbour and is not painted, so text put there would
        // not show.
        if (!cell || cell->Covered)
            return false;
        cell->Content.Text = text;
        return true;
    });
}

bool TDesignDocument::JoinCells(const TDesignRef &ref, int left, int top, int right, int bottom)
{
    return ApplyTable(ref, S("合并单元格"), [&](TReportTable &table) {
        // A single cell is refused because a one-cell join is how SplitCell undoes a join.
        if (left == right && top == bottom)
            return false;
        return table.JoinCells(left, top, right, bottom);
    });
}

bool TDesignDocument::SplitCell(const TDesignRef &ref, int row, int col)
{
    return ApplyTable(ref, S("拆分单元格"), [&](TReportTable &table) {
        // The position must be that of the cell which owns the join; a cell covered by it is
        // refused, and so is one with nothing to split.
        const TReportTableCell *cell = table.EditCell(row, col);
        if (!cell || cell->Covered || (cell->ColSpan == 1 && cell->RowSpan == 1))
            return false;
        // A one-cell join undoes the join that covers it.
        return table.JoinCells(col, row, col, row);
    });
}

bool TDesignDocument::SetTableStyle(const TDesignRef &ref, const TReportFont &font, const TReportFrame &frame)
{
    // Uses Apply and not ApplyTable, which would refuse the timetable. The grid sizes don't
    // change, so the frame needs no refit.
    return Apply(S("修改表格样式"), [&](TReportTemplate &t) {
        TReportObject *o = objectOf(t, ref);
        if (!o || o->Kind != TReportObjectKind::Table)
            return false;
        for (int r = 0; r < o->Table.RowCount(); ++r)
            for (int c = 0; c < o->Table.ColumnCount(); ++c) {
                TReportTableCell *cell = o->Table.EditCell(r, c);
                cell->Content.Font = font;
                cell->Frame = frame;
            }
        return true;
    });
}

QStringList TDesignDocument::UnknownFields(const QList<TDesignSource> &sources) const
{
    // A set, so a reference used in many places is reported once.
    QSet<QString> refs;
    for (const TReportBand &band : m_template.Bands)
        for (const TReportObject &o : band.Objects) {
            if (IsTimetable(o))
                continue;
            collectContent(o.Content, band.DataSet, refs);
            for (int r = 0; r < o.Table.RowCount(); ++r)
                for (int c = 0; c < o.Table.ColumnCount(); ++c)
                    collectContent(o.Table.Cell(r, c).Content, band.DataSet, refs);
        }
    QStringList unknown;
    for (const QString &ref : refs) {
        // Splits at the first dot, undoing the "source.field" joining of the collectors.
        const qsizetype dot = ref.indexOf(QLatin1Char('.'));
        const QString source = ref.left(dot), field = ref.mid(dot + 1);
        const auto it = std::find_if(sources.begin(), sources.end(), [&](const TDesignSource &s) {
            return s.Name.compare(source, Qt::CaseInsensitive) == 0;
        });
        // Source and field names are compared without regard to case: "orders.total" is known if
        // source "Orders" has a field "Total".
        if (it == sources.end() || !it->Fields.contains(field, Qt::CaseInsensitive))
            unknown << ref;
    }
    // The set has no fixed order; sorting gives the same list for the same template.
    unknown.sort();
    return unknown;
}
