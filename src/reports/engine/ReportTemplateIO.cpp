/*
 * Writes a template as JSON packed into a zstd frame, and unpacks such a frame again. The writer
 * nests page, bands, objects and table cells, and leaves out some values that are empty or at
 * their default. Unpacking runs in pieces under a byte limit; for a template each piece also
 * passes through a counter, so parsing starts only on text that stayed within both. Failures come
 * back as false with a message.
 */
#include "reports/engine/ReportTemplateIO.h"

#include "core/util/Zstd.h"
#include "reports/engine/ReportTemplateCounter.h"
#include "reports/engine/ReportTemplateNames.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <exception>
#include <functional>

using namespace ReportTemplateNames;

namespace
{

QJsonObject FontJson(const TReportFont &f)
{
    return QJsonObject{{"family", f.Family},
                       {"size", f.Size},
                       {"bold", f.Bold},
                       {"italic", f.Italic},
                       {"underline", f.Underline}};
}

QJsonObject FrameJson(const TReportFrame &f)
{
    return QJsonObject{{"sides", SidesText(f.Sides)}, {"width", f.Width}, {"color", ColorText(f.Color)}};
}

// Adds to the caller's object, so a text object and a table cell carry these keys beside their
// own. A missing dataSet or dataField stands for an empty one.
void PutContent(QJsonObject &o, const TReportTextContent &c)
{
    o["text"] = c.Text;
    if (!c.DataSet.isEmpty())
        o["dataSet"] = c.DataSet;
    if (!c.DataField.isEmpty())
        o["dataField"] = c.DataField;
    o["font"] = FontJson(c.Font);
    // Align holds both directions in one set of flags; each mask cuts out its part so that it can
    // be looked up as a single name.
    o["align"] = NameOf(kHAligns, int(c.Align & Qt::AlignHorizontal_Mask));
    o["valign"] = NameOf(kVAligns, int(c.Align & Qt::AlignVertical_Mask));
    o["wordWrap"] = c.WordWrap;
    o["textColor"] = ColorText(c.TextColor);
}

// The column and row counts are stored just as the lengths of their arrays: three widths and four
// heights make a grid of 12 cells, and the counter on the reading side multiplies them the same
// way.
QJsonObject TableJson(const TReportTable &t, QJsonObject o)
{
    QJsonArray cols, rows, cells;
    for (int c = 0; c < t.ColumnCount(); ++c)
        cols.append(t.ColumnWidth(c));
    for (int r = 0; r < t.RowCount(); ++r)
        rows.append(t.RowHeight(r));
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColumnCount(); ++c) {
            const TReportTableCell &cell = t.Cell(r, c);
            // The head's spans imply the covered positions, so those are not written and any
            // content they still hold is dropped. A 2 x 2 table joined into one gives a single
            // entry at row 0, col 0 with colSpan 2 and rowSpan 2.
            if (cell.Covered)
                continue;
            QJsonObject j{{"row", r}, {"col", c}};
            if (cell.ColSpan > 1)
                j["colSpan"] = cell.ColSpan;
            if (cell.RowSpan > 1)
                j["rowSpan"] = cell.RowSpan;
            PutContent(j, cell.Content);
            if (cell.Fill.isValid())
                j["fill"] = ColorText(cell.Fill);
            j["frame"] = FrameJson(cell.Frame);
            cells.append(j);
        }
    o["columns"] = cols;
    o["rows"] = rows;
    o["cells"] = cells;
    return o;
}

QJsonObject ObjectJson(const TReportObject &ob)
{
    QJsonObject o{{"type", NameOf(kObjectKinds, int(ob.Kind))},
                  {"name", ob.Name},
                  {"left", ob.Left},
                  {"top", ob.Top},
                  {"width", ob.Width},
                  {"height", ob.Height}};
    // Fields the kind does not use are not saved: a Line with a Fill is written without it. A new
    // kind needs a case here, or just its type, name and position are stored.
    switch (ob.Kind) {
    case TReportObjectKind::Text:
    case TReportObjectKind::Diagonal:
        PutContent(o, ob.Content);
        o["frame"] = FrameJson(ob.Frame);
        if (ob.Fill.isValid())
            o["fill"] = ColorText(ob.Fill);
        if (ob.Kind == TReportObjectKind::Diagonal) {
            o["lineWidth"] = ob.LineWidth;
            o["lineColor"] = ColorText(ob.LineColor);
        }
        break;
    case TReportObjectKind::Line:
        o["lineWidth"] = ob.LineWidth;
        o["lineColor"] = ColorText(ob.LineColor);
        break;
    case TReportObjectKind::Rect:
        o["frame"] = FrameJson(ob.Frame);
        if (ob.Fill.isValid())
            o["fill"] = ColorText(ob.Fill);
        break;
    case TReportObjectKind::Image:
        o["frame"] = FrameJson(ob.Frame);
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        o["image"] = QString::fromLatin1(ob.Image.toBase64());
        o["keepAspect"] = ob.KeepAspect;
        break;
    case TReportObjectKind::Table:
        // TableJson extends its own copy of o, which already has the common keys, so the result
        // must be assigned back.
        o = TableJson(ob.Table, o);
        break;
    case TReportObjectKind::Grid:
        o["frame"] = FrameJson(ob.Frame);
        if (ob.Fill.isValid())
            o["fill"] = ColorText(ob.Fill);
        o["fontSaled"] = ob.FontSaled;
        break;
    }
    return o;
}

} // namespace

QByteArray ReportTemplateToJson(const TReportTemplate &report, bool indented)
{
    const TReportPageSetup &p = report.Page;
    QJsonObject page{{"paperWidth", p.PaperWidth},
                     {"paperHeight", p.PaperHeight},
                     {"leftMargin", p.LeftMargin},
                     {"topMargin", p.TopMargin},
                     {"rightMargin", p.RightMargin},
                     {"bottomMargin", p.BottomMargin},
                     {"rows", p.Rows},
                     {"rowGap", p.RowGap}};
    QJsonArray bands;
    for (const TReportBand &b : report.Bands) {
        QJsonObject band{{"kind", NameOf(kBandKinds, int(b.Kind))}, {"name", b.Name}, {"height", b.Height}};
        if (!b.DataSet.isEmpty())
            band["dataSet"] = b.DataSet;
        if (!b.MasterField.isEmpty())
            band["masterField"] = b.MasterField;
        if (!b.DetailField.isEmpty())
            band["detailField"] = b.DetailField;
        if (b.StartNewPage)
            band["startNewPage"] = true;
        QJsonArray objects;
        for (const TReportObject &o : b.Objects)
            objects.append(ObjectJson(o));
        band["objects"] = objects;
        bands.append(band);
    }
    QJsonObject root{{"format", QString::fromLatin1(kReportFormatName)},
                     {"version", kReportFormatVersion},
                     {"page", page},
                     {"bands", bands}};
    return QJsonDocument(root).toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
}

QByteArray PackReportTemplate(const TReportTemplate &report)
{
    return ZSTDCompressBytes(ReportTemplateToJson(report), 6);
}

QString ReportTemplateTooLargeText()
{
    // The shift divides by 1048576, turning bytes into whole MB and dropping a remainder.
    return QStringLiteral("报表模板数据过大，超过%1 MB，无法读取").arg(kReportTemplateMaxBytes >> 20);
}

namespace
{
// Unpacks the frame, each piece shown to `piece` as it comes (false stops).
bool Unpack(const QByteArray &blob, QByteArray &json, QString &error,
            const std::function<bool(QByteArrayView)> &piece)
{
    if (blob.isEmpty()) {
        error = QStringLiteral("报表模板为空");
        return false;
    }
    if (!IsZSTDFrame(blob)) {
        error = QStringLiteral("报表模板不是压缩的模板数据，无法读取");
        return false;
    }
    // QBuffer wants a pointer to a non-const array. The copy shares the blob's data, so no bytes
    // are duplicated unless one of them is written to.
    QByteArray copy = blob;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    try {
        // Declared after source, so it is destroyed before the buffer it reads from.
        TZSTDDecompressStream stream(&source);
        stream.open(QIODevice::ReadOnly);
        char buffer[65536];
        for (;;) {
            const qint64 n = stream.read(buffer, sizeof buffer);
            if (n < 0)
                throw EZSTDStreamError(QStringLiteral("读取失败"));
            if (n == 0)
                break;
            // Tested before the piece is added, so out never grows past the limit, however far a
            // small blob expands.
            if (out.size() + n > kReportTemplateMaxBytes) {
                error = ReportTemplateTooLargeText();
                return false;
            }
            // error is left untouched here: whoever passes piece has to supply the reason, as
            // UnpackReportTemplate does from its counter.
            if (piece && !piece(QByteArrayView(buffer, n)))
                return false;
            out.append(buffer, n);
        }
    } catch (const std::exception &e) {
        error = QStringLiteral("报表模板数据已损坏：%1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    // Set only after the whole frame was read, so a failure leaves the caller's json as it was.
    json = out;
    return true;
}
} // namespace

// With an empty callback the byte limit is the only bound on the output; the text is neither
// counted nor parsed.
bool UnpackReportBytes(const QByteArray &blob, QByteArray &json, QString &error)
{
    return Unpack(blob, json, error, {});
}

bool UnpackReportTemplate(const QByteArray &blob, TReportTemplate &report, QString &error)
{
    // Counted as it is unpacked: a template past its bounds is refused
    // before the rest is unpacked or any of it parsed.
    TReportTemplateCounter counter;
    QByteArray json;
    if (!Unpack(blob, json, error, [&](QByteArrayView piece) { return counter.Feed(piece); })) {
        // An empty counter.Error means that Unpack failed for a reason of its own and has already
        // set error.
        if (!counter.Error.isEmpty())
            error = counter.Error;
        return false;
    }
    // Reached only when the counter has taken the whole text without passing a bound, which is
    // what makes the text counted.
    return ReportTemplateFromCountedJson(json, report, error);
}
