#include "reports/engine/ReportTemplateIO.h"

#include "core/util/Zstd.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <exception>

namespace
{
// Bounds that keep a hostile template from asking for absurd amounts of
// memory or drawing time.
constexpr double kMaxMm = 10000;
constexpr double kMaxUnits = kMaxMm * kReportUnitsPerMm;
constexpr int kMaxBands = 1000;
constexpr int kMaxObjects = 10000;
constexpr int kMaxTableLines = 2000;
constexpr int kMaxTableCells = 200000;

const QString kTypeText = QStringLiteral("报表模板的[%1]项类型不对");
const QString kRangeText = QStringLiteral("报表模板的[%1]项超出范围");
const QString kValueText = QStringLiteral("报表模板的[%1]项的值[%2]无效");

struct TNamed {
    const char *name;
    int value;
};

const TNamed kObjectKinds[] = {
    {"text", int(TReportObjectKind::Text)},      {"line", int(TReportObjectKind::Line)},
    {"rect", int(TReportObjectKind::Rect)},      {"image", int(TReportObjectKind::Image)},
    {"table", int(TReportObjectKind::Table)},    {"diagonal", int(TReportObjectKind::Diagonal)},
    {"reportgrid", int(TReportObjectKind::Grid)}};
const TNamed kBandKinds[] = {
    {"reportTitle", int(TReportBandKind::ReportTitle)},     {"pageHeader", int(TReportBandKind::PageHeader)},
    {"masterData", int(TReportBandKind::MasterData)},       {"detailData", int(TReportBandKind::DetailData)},
    {"reportSummary", int(TReportBandKind::ReportSummary)}, {"pageFooter", int(TReportBandKind::PageFooter)}};
const TNamed kHAligns[] = {{"left", Qt::AlignLeft},
                           {"center", Qt::AlignHCenter},
                           {"right", Qt::AlignRight},
                           {"justify", Qt::AlignJustify}};
const TNamed kVAligns[] = {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};

template <size_t N> QString NameOf(const TNamed (&table)[N], int value)
{
    for (const TNamed &n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(table[0].name);
}

QString ColorText(const QColor &c)
{
    if (!c.isValid())
        return QString();
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString SidesText(int sides)
{
    QString s;
    if (sides & fsLeft)
        s += QLatin1Char('l');
    if (sides & fsTop)
        s += QLatin1Char('t');
    if (sides & fsRight)
        s += QLatin1Char('r');
    if (sides & fsBottom)
        s += QLatin1Char('b');
    return s;
}

// ---- writing ----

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

void PutContent(QJsonObject &o, const TReportTextContent &c)
{
    o["text"] = c.Text;
    if (!c.DataSet.isEmpty())
        o["dataSet"] = c.DataSet;
    if (!c.DataField.isEmpty())
        o["dataField"] = c.DataField;
    o["font"] = FontJson(c.Font);
    o["align"] = NameOf(kHAligns, int(c.Align & Qt::AlignHorizontal_Mask));
    o["valign"] = NameOf(kVAligns, int(c.Align & Qt::AlignVertical_Mask));
    o["wordWrap"] = c.WordWrap;
    o["textColor"] = ColorText(c.TextColor);
}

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
        o["image"] = QString::fromLatin1(ob.Image.toBase64());
        o["keepAspect"] = ob.KeepAspect;
        break;
    case TReportObjectKind::Table:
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

// ---- reading ----

class TReader
{
public:
    QString Error;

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
        if (qint64(cols.size()) * rows.size() > kMaxTableCells)
            return Fail(kRangeText.arg(Path(path, "cells")));
        t.SetColumnCount(int(cols.size()));
        t.SetRowCount(int(rows.size()));
        for (int c = 0; c < cols.size(); ++c)
            t.SetColumnWidth(c, cols[c]);
        for (int r = 0; r < rows.size(); ++r)
            t.SetRowHeight(r, rows[r]);
        QJsonArray cells;
        if (!Arr(o, "cells", path, cells, kMaxTableCells))
            return false;
        for (int i = 0; i < cells.size(); ++i) {
            const QString p = Item(path, "cells", i);
            if (!cells[i].isObject())
                return Fail(kTypeText.arg(p));
            const QJsonObject j = cells[i].toObject();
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
            const auto decoded =
                QByteArray::fromBase64Encoding(image.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return Fail(kValueText.arg(Path(path, "image"), image.left(16)));
            ob.Image = decoded.decoded;
        }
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
        if (!Arr(o, "objects", path, objects, kMaxObjects))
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
        if (p.LeftMargin + p.RightMargin >= p.PaperWidth || p.TopMargin + p.BottomMargin >= p.PaperHeight ||
            p.RowGap * (p.Rows - 1) >= p.PaperHeight)
            return Fail(kRangeText.arg(path));
        return true;
    }
};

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

bool ReportTemplateFromJson(const QByteArray &json, TReportTemplate &report, QString &error)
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
    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isString() || format.toString() != QLatin1String(kReportFormatName)) {
        error = QStringLiteral("报表模板的格式[%1]不可识别")
                    .arg(format.isString() ? format.toString() : QString());
        return false;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble() || version.toDouble() < 1 ||
        version.toDouble() != std::floor(version.toDouble())) {
        error = kTypeText.arg(QStringLiteral("version"));
        return false;
    }
    if (version.toDouble() > kReportFormatVersion) {
        error = QStringLiteral("报表模板的版本[%1]高于本程序支持的版本[%2]")
                    .arg(qint64(version.toDouble()))
                    .arg(kReportFormatVersion);
        return false;
    }
    TReader reader;
    TReportTemplate out;
    QJsonArray bands;
    bool ok = reader.Page(root, out.Page) && reader.Arr(root, "bands", QString(), bands, kMaxBands);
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

QByteArray PackReportTemplate(const TReportTemplate &report)
{
    return ZSTDCompressBytes(ReportTemplateToJson(report), 6);
}

bool UnpackReportBytes(const QByteArray &blob, QByteArray &json, QString &error)
{
    if (blob.isEmpty()) {
        error = QStringLiteral("报表模板为空");
        return false;
    }
    if (!IsZSTDFrame(blob)) {
        error = QStringLiteral("报表模板不是压缩的模板数据，无法读取");
        return false;
    }
    QByteArray copy = blob;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    try {
        TZSTDDecompressStream stream(&source);
        stream.open(QIODevice::ReadOnly);
        char buffer[65536];
        for (;;) {
            const qint64 n = stream.read(buffer, sizeof buffer);
            if (n < 0)
                throw EZSTDStreamError(QStringLiteral("读取失败"));
            if (n == 0)
                break;
            if (out.size() + n > kReportTemplateMaxBytes) {
                error = QStringLiteral("报表模板数据过大，超过%1 MB，无法读取")
                            .arg(kReportTemplateMaxBytes >> 20);
                return false;
            }
            out.append(buffer, n);
        }
    } catch (const std::exception &e) {
        error = QStringLiteral("报表模板数据已损坏：%1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    json = out;
    return true;
}

bool UnpackReportTemplate(const QByteArray &blob, TReportTemplate &report, QString &error)
{
    QByteArray json;
    return UnpackReportBytes(blob, json, error) && ReportTemplateFromJson(json, report, error);
}
