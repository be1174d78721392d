/*
 * Turns the JSON text of a template into a TReportTemplate, refusing at the first thing that does
 * not fit. Control runs from the text count through the JSON parse, the format and version checks
 * and CheckJoins to TReader, which walks page, bands, objects and table cells downwards. Its small
 * typed methods write into fields that already hold defaults, so an optional member left out keeps
 * what was there. They share Error, and callers stop on false.
 */
#include "reports/engine/ReportTemplateIO.h"

#include "reports/engine/ReportTemplateCounter.h"
#include "reports/engine/ReportTemplateNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace ReportTemplateNames;

namespace
{
// Bounds that keep a hostile template from asking for absurd amounts of
// memory or drawing time.
constexpr double kMaxMm = 10000;
// Positions and lengths of bands, objects and table lines are in report units, so the 10000 mm
// bound is converted; page sizes and margins stay in mm and use kMaxMm.
constexpr double kMaxUnits = kMaxMm * kReportUnitsPerMm;
constexpr int kMaxTableLines = kReportMaxTableLines;

const QString kTypeText = QStringLiteral("报表模板的[%1]项类型不对");
const QString kRangeText = QStringLiteral("报表模板的[%1]项超出范围");
// Takes path and value in one arg call, so a %1 inside the file's own value is left as it is
// instead of being filled in.
const QString kValueText = QStringLiteral("报表模板的[%1]项的值[%2]无效");

// Positions a table's cells cover, joins counted whole: in a sound file they
// never overlap, so this stays within the table. (The counts of the whole
// document were taken on its text.)
QString CheckJoins(const QJsonObject &root)
{
    // A span of the wrong type counts as 1 and an extreme one is clamped to 1..500, so one product
    // is at most 250000; the wrong type itself is refused later by TReader::Int.
    const auto span = [](const QJsonObject &cell, const char *key) {
        return qint64(std::clamp(cell.value(QLatin1String(key)).toDouble(1), 1.0, double(kMaxTableLines)));
    };
    const QJsonArray bands = root.value(QLatin1String("bands")).toArray();
    for (int b = 0; b < bands.size(); ++b) {
        const QJsonArray list = bands[b].toObject().value(QLatin1String("objects")).toArray();
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject o = list[i].toObject();
            if (o.value(QLatin1String("type")).toString() != QLatin1String("table"))
                continue;
            const qint64 size = qint64(o.value(QLatin1String("columns")).toArray().size()) *
                                o.value(QLatin1String("rows")).toArray().size();
            const QJsonArray entries = o.value(QLatin1String("cells")).toArray();
            // In a table of 2 columns and 2 rows size is 4: a first cell spanning 2 by 2 brings
            // area to 4 and passes, and a further cell makes it at least 5, so cells[1] is refused
            // before a join is carried out.
            qint64 area = 0;
            for (int k = 0; k < entries.size(); ++k) {
                const QJsonObject cell = entries[k].toObject();
                area += span(cell, "colSpan") * span(cell, "rowSpan");
                if (area > size)
                    return kRangeText.arg(
                        QStringLiteral("bands[%1].objects[%2].cells[%3]").arg(b).arg(i).arg(k));
            }
        }
    }
    return QString();
}

// Serves one document: Error is never cleared, and Font, Frame and Page take an empty Error to
// mean that nothing has failed so far. Reading must therefore not go on after a false.
class TReader
{
public:
    QString Error;

    // Keeps the first message only, and answers false so that a caller can return it directly.
    bool Fail(const QString &text)
    {
        if (Error.isEmpty())
            Error = text;
        return false;
    }

    // Optional members: missing keeps the default; wrong type fails.
    bool Str(const QJsonObject &o, const char *key, const QString &path, QString &out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return Fail(kTypeText.arg(Path(path, key)));
        out = v.toString();
        return true;
    }
    bool Bool(const QJsonObject &o, const char *key, const QString &path, bool &out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isBool())
            return Fail(kTypeText.arg(Path(path, key)));
        out = v.toBool();
        return true;
    }
    bool Num(const QJsonObject &o, const char *key, const QString &path, double &out, double lo, double hi)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isDouble())
            return Fail(kTypeText.arg(Path(path, key)));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            return Fail(kRangeText.arg(Path(path, key)));
        out = d;
        return true;
    }
    // Seeds d with the current value, so a missing key passes through Num and the whole-number
    // test unchanged. The range is checked first: with 1..100, 250.5 is reported as out of range
    // and 2.5 as the wrong type.
    bool Int(const QJsonObject &o, const char *key, const QString &path, int &out, int lo, int hi)
    {
        double d = out;
        if (!Num(o, key, path, d, lo, hi))
            return false;
        if (d != std::floor(d))
            return Fail(kTypeText.arg(Path(path, key)));
        out = int(d);
        return true;
    }
    // The current colour is turned to text and read back, so a missing key ends in the colour
    // already set, while an empty string in the file clears it to an invalid QColor, the reverse
    // of ColorText.
    bool Color(const QJsonObject &o, const char *key, const QString &path, QColor &out)
    {
        QString text = ColorText(out);
        if (!Str(o, key, path, text))
            return false;
        if (text.isEmpty()) {
            out = QColor();
            return true;
        }
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            return Fail(kValueText.arg(Path(path, key), text));
        out = c;
        return true;
    }
    // Absence is no failure: the answer is true with present false, and out is left alone. Callers
    // have to look at both.
    bool Obj(const QJsonObject &o, const char *key, const QString &path, QJsonObject &out, bool &present)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        present = !(v.isUndefined() || v.isNull());
        if (!present)
            return true;
        if (!v.isObject())
            return Fail(kTypeText.arg(Path(path, key)));
        out = v.toObject();
        return true;
    }
    bool Arr(const QJsonObject &o, const char *key, const QString &path, QJsonArray &out, int max)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isArray())
            return Fail(kTypeText.arg(Path(path, key)));
        out = v.toArray();
        if (out.size() > max)
            return Fail(kRangeText.arg(Path(path, key)));
        return true;
    }
    // Matches whole names with case, so "Left" is refused where "left" is accepted. The test for a
    // missing key comes before Str, because Str would answer true with text still empty and the
    // search would then refuse it.
    template <size_t N>
    bool Named(const QJsonObject &o, const char *key, const QString &path, const TNamed (&table)[N], int &out)
    {
        QString text;
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!Str(o, key, path, text))
            return false;
        for (const TNamed &n : table)
            if (text == QLatin1String(n.name)) {
                out = n.value;
                return true;
            }
        return Fail(kValueText.arg(Path(path, key), text));
    }

    // Builds the place shown in messages, such as bands[2].objects[0].font.size; an empty path
    // marks the document's root.
    static QString Path(const QString &path, const char *key)
    {
        return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
    }
    static QString Item(const QString &path, const char *key, int i)
    {
        return Path(path, key) + QStringLiteral("[%1]").arg(i);
    }

    bool Font(const QJsonObject &o, const QString &path, TReportFont &f)
    {
        QJsonObject j;
        bool present = false;
        // One return serves two cases: after a wrong type Fail has set Error, giving false; with
        // no font in the file Error is still empty, giving true, and the defaults stay.
        if (!Obj(o, "font", path, j, present) || !present)
            return Error.isEmpty();
        const QString p = Path(path, "font");
        return Str(j, "family", p, f.Family) && Num(j, "size", p, f.Size, 1, 500) &&
               Bool(j, "bold", p, f.Bold) && Bool(j, "italic", p, f.Italic) &&
               Bool(j, "underline", p, f.Underline);
    }

    bool Frame(const QJsonObject &o, const QString &path, TReportFrame &f)
    {
        QJsonObject j;
        bool present = false;
        if (!Obj(o, "frame", path, j, present) || !present)
            return Error.isEmpty();
        const QString p = Path(path, "frame");
        // Starting from the text of the current sides lets a missing key keep them. Letters may
        // come in any order or repeat, as the bits are or-ed: "tl" and "ltl" both give fsLeft |
        // fsTop, and an empty string gives no sides.
        QString sides = SidesText(f.Sides);
        if (!Str(j, "sides", p, sides))
            return false;
        int bits = 0;
        for (QChar ch : sides) {
            switch (ch.unicode()) {
            case 'l':
                bits |= fsLeft;
                break;
            case 't':
                bits |= fsTop;
                break;
            case 'r':
                bits |= fsRight;
                break;
            case 'b':
                bits |= fsBottom;
                break;
            default:
                return Fail(kValueText.arg(Path(p, "sides"), sides));
            }
        }
        f.Sides = bits;
        return Num(j, "width", p, f.Width, 0, 100) && Color(j, "color", p, f.Color);
    }

    bool Content(const QJsonObject &o, const QString &path, TReportTextContent &c)
    {
        // Split so that align and valign can each be missing on their own: with a default of left
        // and top, a file giving just valign bottom ends as left and bottom.
        int h = int(c.Align & Qt::AlignHorizontal_Mask);
        int v = int(c.Align & Qt::AlignVertical_Mask);
        if (!(Str(o, "text", path, c.Text) && Str(o, "dataSet", path, c.DataSet) &&
              Str(o, "dataField", path, c.DataField) && Font(o, path, c.Font) &&
              Named(o, "align", path, kHAligns, h) && Named(o, "valign", path, kVAligns, v) &&
              Bool(o, "wordWrap", path, c.WordWrap) && Color(o, "textColor", path, c.TextColor)))
            return false;
        c.Align = Qt::Alignment(h | v);
        return true;
    }

    // Appends to out, so it has to arrive empty. Unlike an optional member, a null entry is
    // refused; skipping it would shift the index of the columns or rows after it.
    bool Lengths(const QJsonObject &o, const char *key, const QString &path, QVector<double> &out)
    {
        QJsonArray a;
        if (!Arr(o, key, path, a, kMaxTableLines))
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (!a[i].isDouble())
                return Fail(kTypeText.arg(Item(path, key, i)));
            const double d = a[i].toDouble();
            if (!std::isfinite(d) || d < 0 || d > kMaxUnits)
                return Fail(kRangeText.arg(Item(path, key, i)));
            out.append(d);
        }
        return true;
    }

    bool Table(const QJsonObject &o, const QString &path, TReportTable &t)
    {
        QVector<double> cols, rows;
        if (!Lengths(o, "columns", path, cols) || !Lengths(o, "rows", path, rows))
            return false;
        // Each direction may have 500 lines, which alone would allow 250000 cells; this brings it
        // down to 5000, so 500 columns leave room for 10 rows. It is tested before the table is
        // given its size.
        if (qint64(cols.size()) * rows.size() > kReportMaxCells)
            return Fail(kRangeText.arg(Path(path, "cells")));
        t.SetColumnCount(int(cols.size()));
        t.SetRowCount(int(rows.size()));
        for (int c = 0; c < cols.size(); ++c)
            t.SetColumnWidth(c, cols[c]);
        for (int r = 0; r < rows.size(); ++r)
            t.SetRowHeight(r, rows[r]);
        QJsonArray cells;
        if (!Arr(o, "cells", path, cells, kReportMaxCells))
            return false;
        for (int i = 0; i < cells.size(); ++i) {
            const QString p = Item(path, "cells", i);
            if (!cells[i].isObject())
                return Fail(kTypeText.arg(p));
            const QJsonObject j = cells[i].toObject();
            // -1 is outside what Int accepts from the file, so a missing row or col reaches
            // EditCell as -1 and is not mistaken for the first cell.
            int row = -1, col = -1, colSpan = 1, rowSpan = 1;
            if (!(Int(j, "row", p, row, 0, kMaxTableLines) && Int(j, "col", p, col, 0, kMaxTableLines) &&
                  Int(j, "colSpan", p, colSpan, 1, kMaxTableLines) &&
                  Int(j, "rowSpan", p, rowSpan, 1, kMaxTableLines)))
                return false;
            TReportTableCell *cell = t.EditCell(row, col);
            if (!cell)
                return Fail(kRangeText.arg(p));
            if (!Content(j, p, cell->Content) || !Color(j, "fill", p, cell->Fill) ||
                !Frame(j, p, cell->Frame))
                return false;
            // JoinCells takes column before row, EditCell row before column, and the end is
            // inclusive: row 2, col 1 with colSpan 3 and rowSpan 2 joins columns 1 to 3 and rows 2
            // to 3. The cell is filled before the join and its pointer is not used afterwards.
            if ((colSpan > 1 || rowSpan > 1) && !t.JoinCells(col, row, col + colSpan - 1, row + rowSpan - 1))
                return Fail(kRangeText.arg(p));
        }
        return true;
    }

    bool Object(const QJsonObject &o, const QString &path, TReportObject &ob)
    {
        int kind = -1;
        if (!o.contains(QLatin1String("type")))
            return Fail(kTypeText.arg(Path(path, "type")));
        if (!Named(o, "type", path, kObjectKinds, kind))
            return false;
        ob.Kind = TReportObjectKind(kind);
        if (!(Str(o, "name", path, ob.Name) && Num(o, "left", path, ob.Left, -kMaxUnits, kMaxUnits) &&
              Num(o, "top", path, ob.Top, -kMaxUnits, kMaxUnits) &&
              Num(o, "width", path, ob.Width, -kMaxUnits, kMaxUnits) &&
              Num(o, "height", path, ob.Height, -kMaxUnits, kMaxUnits) && Content(o, path, ob.Content) &&
              Frame(o, path, ob.Frame) && Color(o, "fill", path, ob.Fill) &&
              Num(o, "lineWidth", path, ob.LineWidth, 0, 100) && Color(o, "lineColor", path, ob.LineColor) &&
              Bool(o, "keepAspect", path, ob.KeepAspect) &&
              Num(o, "fontSaled", path, ob.FontSaled, 0.01, 100)))
            return false;
        QString image;
        if (!Str(o, "image", path, image))
            return false;
        if (!image.isEmpty()) {
            // Decoding aborts at the first bad character, so a damaged picture is refused rather
            // than kept in part; the message quotes just the first 16 characters. Whether the
            // bytes form an image is not checked here.
            const auto decoded =
                QByteArray::fromBase64Encoding(image.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return Fail(kValueText.arg(Path(path, "image"), image.left(16)));
            ob.Image = decoded.decoded;
        }
        // Columns, rows and cells on an object of another type are ignored, as in CheckJoins.
        if (ob.Kind == TReportObjectKind::Table)
            return Table(o, path, ob.Table);
        return true;
    }

    bool Band(const QJsonObject &o, const QString &path, TReportBand &b)
    {
        int kind = int(b.Kind);
        if (!(Named(o, "kind", path, kBandKinds, kind) && Str(o, "name", path, b.Name) &&
              Num(o, "height", path, b.Height, 0, kMaxUnits) && Str(o, "dataSet", path, b.DataSet) &&
              Str(o, "masterField", path, b.MasterField) && Str(o, "detailField", path, b.DetailField) &&
              Bool(o, "startNewPage", path, b.StartNewPage)))
            return false;
        b.Kind = TReportBandKind(kind);
        QJsonArray objects;
        if (!Arr(o, "objects", path, objects, kReportMaxObjects))
            return false;
        for (int i = 0; i < objects.size(); ++i) {
            const QString p = Item(path, "objects", i);
            if (!objects[i].isObject())
                return Fail(kTypeText.arg(p));
            TReportObject ob;
            if (!Object(objects[i].toObject(), p, ob))
                return false;
            b.Objects.append(ob);
        }
        return true;
    }

    bool Page(const QJsonObject &root, TReportPageSetup &p)
    {
        QJsonObject o;
        bool present = false;
        if (!Obj(root, "page", QString(), o, present) || !present)
            return Error.isEmpty();
        const QString path = QStringLiteral("page");
        if (!(Num(o, "paperWidth", path, p.PaperWidth, 1, kMaxMm) &&
              Num(o, "paperHeight", path, p.PaperHeight, 1, kMaxMm) &&
              Num(o, "leftMargin", path, p.LeftMargin, 0, kMaxMm) &&
              Num(o, "topMargin", path, p.TopMargin, 0, kMaxMm) &&
              Num(o, "rightMargin", path, p.RightMargin, 0, kMaxMm) &&
              Num(o, "bottomMargin", path, p.BottomMargin, 0, kMaxMm) &&
              Int(o, "rows", path, p.Rows, 1, 100) && Num(o, "rowGap", path, p.RowGap, 0, kMaxMm)))
            return false;
        if (!ReportPaperFits(p.PaperWidth, p.PaperHeight))
            return Fail(ReportPaperTooLargeText(p.PaperWidth, p.PaperHeight));
        // These tests compare fields with one another, so they wait until file values and defaults
        // are merged. Margins of 100 and 110 on paper 210 wide leave nothing and are refused; 3
        // rows with a gap of 100 use 2 x 100 = 200 of a height of 297 and pass, while a gap of 150
        // needs 300 and fails.
        if (p.LeftMargin + p.RightMargin >= p.PaperWidth || p.TopMargin + p.BottomMargin >= p.PaperHeight ||
            p.RowGap * (p.Rows - 1) >= p.PaperHeight)
            return Fail(kRangeText.arg(path));
        return true;
    }
};

} // namespace
bool ReportTemplateFromJson(const QByteArray &json, TReportTemplate &report, QString &error)
{
    // Counted on the text, before parsing builds all it names.
    TReportTemplateCounter counter;
    if (!counter.Feed(json)) {
        error = counter.Error;
        return false;
    }
    return ReportTemplateFromCountedJson(json, report, error);
}

bool ReportTemplateFromCountedJson(const QByteArray &json, TReportTemplate &report, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("报表模板不是有效的模板文档：%1").arg(parseError.errorString());
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("报表模板不是有效的模板文档：%1").arg(QStringLiteral("不是对象"));
        return false;
    }
    const QJsonObject root = doc.object();
    // format and version are required, unlike the members TReader treats as optional: a missing
    // one is not a string or a number and so is refused.
    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isString() || format.toString() != QLatin1String(kReportFormatName)) {
        error = QStringLiteral("报表模板的格式[%1]不可识别")
                    .arg(format.isString() ? format.toString() : QString());
        return false;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // Whole numbers from 1 up pass on, so 1.0 is read as 1, while 0 and 1.5 count as the wrong
    // type and 2 gets the message about a newer version.
    if (!version.isDouble() || version.toDouble() < 1 ||
        version.toDouble() != std::floor(version.toDouble())) {
        error = kTypeText.arg(QStringLiteral("version"));
        return false;
    }
    if (version.toDouble() > kReportFormatVersion) {
        // Written from the double: a version past the 64-bit range has no integer.
        error = QStringLiteral("报表模板的版本[%1]高于本程序支持的版本[%2]")
                    .arg(QString::number(version.toDouble(), 'f', 0))
                    .arg(kReportFormatVersion);
        return false;
    }
    error = CheckJoins(root);
    if (!error.isEmpty())
        return false;
    TReader reader;
    // Filled apart from report, so a refusal half way leaves the caller's template as it was.
    TReportTemplate out;
    QJsonArray bands;
    bool ok = reader.Page(root, out.Page) && reader.Arr(root, "bands", QString(), bands, kReportMaxBands);
    for (int i = 0; ok && i < bands.size(); ++i) {
        const QString p = TReader::Item(QString(), "bands", i);
        if (!bands[i].isObject()) {
            ok = reader.Fail(kTypeText.arg(p));
            break;
        }
        TReportBand band;
        ok = reader.Band(bands[i].toObject(), p, band);
        out.Bands.append(band);
    }
    if (!ok) {
        error = reader.Error;
        return false;
    }
    report = out;
    return true;
}
