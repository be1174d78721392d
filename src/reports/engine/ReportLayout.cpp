/*
 * Turns a template and its data into pages of positioned items, with text already expanded and
 * fitted. Build makes a builder for one run: it checks the data sources, opens the first page,
 * prints the data bands in template order, then the summary bands and the last footer. Bands flow
 * down from m_y and start a new page when they would pass the limit above the footer. The work is
 * charged through Spend, and the first message put in m_error makes the later steps return early,
 * after which the pages are dropped.
 */
#include "reports/engine/ReportLayout.h"

#include "reports/engine/ReportExpression.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportGrid.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace
{
// Room between a text's frame and its letters, report units.
constexpr double kTextPadding = 2.0;
// Sizes computed to fill a page exactly may miss it by rounding.
constexpr double kFitTolerance = 0.5;

// Letters a box may show at the smallest size: at least one report unit
// wide and six high each (a 6 point line is eight). Longer text is clipped
// without measuring it.
int TextCapacity(const QSizeF &box)
{
    // A box 99 wide and 54 high gives 100 * 10 = 1000 letters. The added ones leave room for one
    // letter even in an empty box, and the cap of 250000 keeps one text to an eighth of a page's
    // measuring allowance.
    const double letters = (box.width() + 1) * (box.height() / 6 + 1);
    return int(std::min<double>(letters, kReportMaxPageMeasured / 8));
}

// The image reader refuses to decode a picture whose pixels, at the depth it
// decodes to, take more than its allocation limit: it would be left out.
bool PastReaderLimit(const QImageReader &reader, const QSize &size)
{
    // The limit is in megabytes, and 0 switches it off. A picture of 10000 by 10000 at 32 bits
    // needs 400,000,000 bytes, which is past a limit of 256.
    const qint64 limitMb = QImageReader::allocationLimit();
    if (limitMb <= 0)
        return false;
    const QImage::Format format = reader.imageFormat();
    // An unknown format is taken as 32 bits, and shallower ones count at least a byte per pixel.
    // The product below is built in 64 bits, as large sides would overflow an int.
    const int depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64(size.width()) * size.height() * std::max(depth, 8) / 8 > limitMb * 1024 * 1024;
}

// Serves one Run: the report totals, the pictures and m_error are never reset, so a second report
// needs a new builder. It holds references to the caller's template, data, output and watch, which
// must outlive it.
class TBuilder
{
public:
    TBuilder(const TReportTemplate &report, const TReportData &data, TReportDocument &out,
             const TReportLayoutWatch &watch)
        : m_report(report), m_data(data), m_out(out), m_watch(watch)
    {
        m_context.Data = &data;
        const TReportPageSetup &p = report.Page;
        m_rows = std::max(1, p.Rows);
        m_sheetWidth = p.PaperWidth * kReportUnitsPerMm;
        m_sheetHeight = p.PaperHeight * kReportUnitsPerMm;
        m_left = p.LeftMargin * kReportUnitsPerMm;
        m_slotHeight = p.PrintableHeight() * kReportUnitsPerMm;
        if (m_rows == 1) {
            m_firstTop = p.TopMargin * kReportUnitsPerMm;
            m_pitch = 0;
        } else {
            // The first slot starts at the sheet's top, the last ends at its bottom.
            m_firstTop = 0;
            // Slots are spread evenly over the sheet. With a sheet 1000 high, slots of 300 and
            // three rows, the pitch is 700 / 2 = 350, so they start at 0, 350 and 700 and the last
            // ends at 1000. One row is handled above, as it would divide by zero.
            m_pitch = (m_sheetHeight - m_slotHeight) / (m_rows - 1);
        }
        for (const TReportBand &b : report.Bands)
            if (b.Kind == TReportBandKind::PageFooter)
                m_footerHeight += b.Height;
    }

    bool Run(QString &error)
    {
        // Sources are checked before any page exists, so a wrong name is refused even when its
        // band would print no row.
        if (!CheckSources())
            return Done(error);
        NewPage(true);
        const QVector<TReportBand> &bands = m_report.Bands;
        for (int i = 0; i < bands.size() && m_error.isEmpty(); ++i) {
            const TReportBand &band = bands[i];
            // A detail band right after a master, or after other details of that master, is
            // printed from within the master's rows. Any other detail band runs here as a master
            // of its own, without details.
            if (band.Kind == TReportBandKind::MasterData ||
                (band.Kind == TReportBandKind::DetailData && !OwnedByMaster(i))) {
                QVector<const TReportBand *> details;
                for (int j = i + 1; j < bands.size() && bands[j].Kind == TReportBandKind::DetailData; ++j)
                    details.append(&bands[j]);
                if (band.Kind == TReportBandKind::DetailData)
                    details.clear();
                PrintMaster(band, details);
            }
        }
        for (const TReportBand &band : bands)
            if (band.Kind == TReportBandKind::ReportSummary && m_error.isEmpty())
                PrintFlowing(band);
        // NewPage closes each earlier page, so only the last one still needs its footer here.
        if (m_error.isEmpty())
            EndPage();
        return Done(error);
    }

private:
    // A failed run leaves no pages behind, so the caller never gets half a report.
    bool Done(QString &error)
    {
        if (!m_error.isEmpty()) {
            error = m_error;
            m_out.Pages.clear();
            return false;
        }
        return true;
    }

    // Walks back over neighbouring detail bands until another kind decides. In master, detail,
    // detail both details are owned; with a page header between master and detail, the detail is
    // not.
    bool OwnedByMaster(int index) const
    {
        for (int j = index - 1; j >= 0; --j) {
            const TReportBandKind k = m_report.Bands[j].Kind;
            if (k == TReportBandKind::MasterData)
                return true;
            if (k != TReportBandKind::DetailData)
                return false;
        }
        return false;
    }

    bool CheckSources()
    {
        for (const TReportBand &b : m_report.Bands) {
            // A band without a data set needs no source, and with AnyName every name is accepted,
            // as CheckBounds needs.
            if (b.DataSet.isEmpty() || m_data.AnyName)
                continue;
            const TReportDataSource *s = m_data.Source(b.DataSet);
            if (!s) {
                m_error = ReportUnknownFieldText(b.DataSet);
                return false;
            }
            if (!b.DetailField.isEmpty() && !s->HasField(b.DetailField)) {
                m_error = ReportUnknownFieldText(b.DataSet + QLatin1Char('.') + b.DetailField);
                return false;
            }
        }
        return true;
    }

    // A slot is one logical page on the sheet. With several rows m_slot picks which one is being
    // filled; with one row the pitch is 0 and this is the top margin.
    double SlotTop() const { return m_firstTop + m_slot * m_pitch; }
    double Limit() const { return SlotTop() + m_slotHeight - m_footerHeight; }

    // Moves on to the next slot, and to a new sheet once the slots are used up. The old slot's
    // footer must print first, since EndPage places it by m_slot and adds it to the last page.
    void NewPage(bool first = false)
    {
        if (!first)
            EndPage();
        if (first) {
            m_slot = 0;
        } else if (++m_slot >= m_rows) {
            m_slot = 0;
        }
        if (m_slot == 0) {
            // The error is tested again below, because the footer just printed may also have set
            // one. Returning here leaves m_y and the page list as they were.
            if (m_out.Pages.size() >= kReportMaxPages && m_error.isEmpty())
                m_error = ReportTooLargeText();
            if (!m_error.isEmpty())
                return;
            TReportPage page;
            page.Width = m_sheetWidth;
            page.Height = m_sheetHeight;
            page.WidthMm = m_report.Page.PaperWidth;
            page.HeightMm = m_report.Page.PaperHeight;
            m_out.Pages.append(page);
            // The page bounds cover a whole sheet, so these counts run on through all its slots.
            // The report totals are left alone.
            m_pageItems = m_pageSource = m_pageMeasured = 0;
        }
        // Gives every slot its own range of table ids: sheet 3, slot 1 starts at 310000 and its
        // first table gets 310001. It is set before the title and headers, as these may hold
        // tables too.
        m_tableId = m_out.Pages.size() * 100000 + m_slot * 10000;
        m_y = SlotTop();
        if (first)
            for (const TReportBand &b : m_report.Bands)
                if (b.Kind == TReportBandKind::ReportTitle)
                    PrintBandAt(b, m_y);
        for (const TReportBand &b : m_report.Bands)
            if (b.Kind == TReportBandKind::PageHeader)
                PrintBandAt(b, m_y);
        // Set after the title and headers, which do not count as content. Otherwise a band too
        // tall for the page would leave a page with nothing but its headers.
        m_pageEmpty = true;
    }

    void EndPage()
    {
        // A local position, so that printing the footer does not move m_y.
        double y = SlotTop() + m_slotHeight - m_footerHeight;
        for (const TReportBand &b : m_report.Bands)
            if (b.Kind == TReportBandKind::PageFooter)
                PrintBandAt(b, y);
    }

    // A band grows to hold its objects (a table taller than its band).
    static double Extent(const TReportBand &band)
    {
        double h = band.Height;
        for (const TReportObject &o : band.Objects)
            h = std::max(h, o.Top + (o.Kind == TReportObjectKind::Table ? o.Table.TotalHeight() : o.Height));
        return h;
    }

    void PrintFlowing(const TReportBand &band)
    {
        // Charges nothing, but asks the watch and stops early on an error.
        if (!Spend(0, 0, 0))
            return;
        for (const TReportObject &o : band.Objects)
            if (o.Kind == TReportObjectKind::Grid && m_data.GridCells)
                PrintGrid(o);
        // With the limit at 900 and m_y at 850, a band of 50.4 stays, as 900.4 is within the
        // tolerance, while one of 60 moves on. On an empty page the band prints whatever its
        // height, since a new page would give it no more room.
        if (!m_pageEmpty && m_y + Extent(band) > Limit() + kFitTolerance)
            NewPage();
        PrintBandAt(band, m_y);
        m_pageEmpty = false;
    }

    // The grid's rows flow from the current position before its own band;
    // a row that does not fit on the page starts a new one, except the first.
    void PrintGrid(const TReportObject &grid)
    {
        const QVector<TReportGridRow> rows = ExpandReportGrid(*m_data.GridCells, grid.FontSaled);
        int id = ++m_tableId;
        for (int r = 0; r < rows.size(); ++r) {
            const TReportGridRow &row = rows[r];
            // The first row stays where it is even if it does not fit. Each later row is tested by
            // itself, so a row is never split between pages.
            if (r > 0 && m_y + row.Height > Limit() + kFitTolerance) {
                NewPage();
                // The part on the new page is a table of its own. NewPage has also moved m_tableId
                // to another range, so the old id must not be used on.
                id = ++m_tableId;
            }
            if (!Spend(row.Items.size(), 0, 0))
                return;
            // Each item is copied because it is moved from grid coordinates to the page.
            for (TReportItem item : row.Items) {
                item.Rect.translate(m_left, m_y);
                item.TableId = id;
                m_out.Pages.last().Items.append(item);
            }
            m_y += row.Height;
            m_pageEmpty = false;
        }
    }

    // Prints the band once per source row, each followed by its details. Without a source it
    // prints once; a source without rows prints nothing.
    void PrintMaster(const TReportBand &band, const QVector<const TReportBand *> &details)
    {
        const TReportDataSource *source = band.DataSet.isEmpty() ? nullptr : m_data.Source(band.DataSet);
        const int count = source ? source->RowCount() : 1;
        for (int r = 0; r < count && m_error.isEmpty(); ++r) {
            // Fields are read at the row stored here, under the source's name in lower case. It
            // must be set before the details are positioned, as their key comes from this row.
            if (source)
                m_context.Rows.insert(source->Name().toLower(), r);
            // The master band reads a detail source at the first row linked to it.
            for (const TReportBand *detail : details)
                if (!PositionDetail(*detail, band))
                    return;
            // The first record needs no break, and an empty page is used rather than skipped.
            if (band.StartNewPage && r > 0 && !m_pageEmpty)
                NewPage();
            PrintFlowing(band);
            // Asked after the band is printed, since that may have started a new page. Where
            // records share a sheet in several slots, the first name stays.
            if (band.StartNewPage && source && m_out.Pages.last().Name.isEmpty())
                m_out.Pages.last().Name = RecordName(*source, r);
            for (const TReportBand *detail : details)
                PrintDetail(*detail, band);
        }
    }

    // A record with a page of its own names it by its full class name where
    // the data has one ("(1)班" is in every grade), else by its name.
    static QString RecordName(const TReportDataSource &source, int row)
    {
        // The first field the source has decides, even if its value is empty.
        for (const QString &field : {QStringLiteral("class_complete_name"), QStringLiteral("name")})
            if (source.HasField(field))
                return ReportValueText(source.Value(row, field)).trimmed();
        return QString();
    }

    // Puts the detail source of a band at its first row linked to the
    // current master row (past its end when there is none).
    bool PositionDetail(const TReportBand &band, const TReportBand &master)
    {
        const TReportDataSource *source = band.DataSet.isEmpty() ? nullptr : m_data.Source(band.DataSet);
        // Without a source or a complete link the row in the context is left as it was.
        if (!source || band.MasterField.isEmpty() || band.DetailField.isEmpty())
            return true;
        QVariant v;
        if (!ReportFieldValue(master.DataSet, band.MasterField, m_context, v, m_error))
            return false;
        const QString key = ReportValueText(v);
        int row = 0;
        // Keys are compared as printed text, the same way PrintDetail picks its rows, so the
        // master band reads the row that the detail prints first.
        while (row < source->RowCount() && ReportValueText(source->Value(row, band.DetailField)) != key)
            ++row;
        m_context.Rows.insert(source->Name().toLower(), row);
        return true;
    }

    void PrintDetail(const TReportBand &band, const TReportBand &master)
    {
        const TReportDataSource *source = band.DataSet.isEmpty() ? nullptr : m_data.Source(band.DataSet);
        if (!source) {
            PrintFlowing(band);
            return;
        }
        QString key;
        const bool linked = !band.MasterField.isEmpty() && !band.DetailField.isEmpty();
        // The key is read once, before the loop starts moving the detail source's row.
        if (linked) {
            QVariant v;
            if (!ReportFieldValue(master.DataSet, band.MasterField, m_context, v, m_error))
                return;
            key = ReportValueText(v);
        }
        int printed = 0;
        for (int r = 0; r < source->RowCount() && m_error.isEmpty(); ++r) {
            if (linked && ReportValueText(source->Value(r, band.DetailField)) != key)
                continue;
            m_context.Rows.insert(source->Name().toLower(), r);
            // Counts printed rows rather than r, so rows skipped by the link cause no page break:
            // if the first match is row 5, it stays on the master's page.
            if (band.StartNewPage && printed > 0 && !m_pageEmpty)
                NewPage();
            PrintFlowing(band);
            ++printed;
        }
    }

    void PrintBandAt(const TReportBand &band, double &y)
    {
        // Contents that name no data set of their own read from the band's. It is set for each
        // band, because headers and footers print in between.
        m_context.DefaultSource = band.DataSet;
        for (const TReportObject &o : band.Objects) {
            if (!m_error.isEmpty())
                return;
            AddObject(o, m_left + o.Left, y + o.Top);
        }
        // y is the caller's variable: passing m_y moves the flow on, while the footer passes a
        // local one.
        y += Extent(band);
    }

    bool ContentText(const TReportTextContent &c, QString &text)
    {
        // A data field takes precedence over the text, which is then not expanded.
        if (!c.DataField.isEmpty()) {
            QVariant v;
            const QString source = c.DataSet.isEmpty() ? m_context.DefaultSource : c.DataSet;
            if (!ReportFieldValue(source, c.DataField, m_context, v, m_error))
                return false;
            text = ReportValueText(v);
            return true;
        }
        return ExpandReportText(c.Text, m_context, text, m_error);
    }

    // The work of the current page and of the whole report: items,
    // expression text read and text measured. Past any bound, or when the
    // watch says stop, the layout ends with a message.
    bool Spend(qint64 items, qint64 source, qint64 measured)
    {
        if (!m_error.isEmpty())
            return false;
        // An empty watch is never asked. The watch is only heard here, so long work has to pass
        // through Spend regularly, if need be with zeros.
        if (m_watch && !m_watch()) {
            m_error = ReportStoppedText();
            return false;
        }
        m_pageItems += items;
        m_pageSource += source;
        m_pageMeasured += measured;
        m_items += items;
        m_source += source;
        m_measured += measured;
        // The page bounds come first, so when both are passed the message names the page. The page
        // being filled is the last in the list, so its number is the list's size.
        if (m_pageItems > kReportMaxPageItems || m_pageSource > kReportMaxPageSource ||
            m_pageMeasured > kReportMaxPageMeasured)
            m_error = ReportPageTooFullText(int(m_out.Pages.size()));
        else if (m_items > kReportMaxItems || m_source > kReportMaxSource || m_measured > kReportMaxMeasured)
            m_error = ReportTooLargeText();
        return m_error.isEmpty();
    }

    // Each picture of the template is decoded once for the whole report;
    // its pixels count before it is decoded, read from the file's header.
    QImage Picture(const TReportObject &o)
    {
        // Keyed by the object's address, which holds because the template is not changed during
        // the run. A picture that gave no image is stored as well, so it is neither tried nor
        // counted again.
        const auto known = m_pictures.constFind(&o);
        if (known != m_pictures.constEnd())
            return known.value();
        QImage image;
        QByteArray bytes = o.Image;
        QBuffer buffer(&bytes);
        if (!bytes.isEmpty() && buffer.open(QIODevice::ReadOnly)) {
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            if (size.isValid()) {
                // Adds up over all pictures, so many middling ones can pass the bound together. A
                // header without a valid size leaves the image null.
                m_pixels += qint64(size.width()) * size.height();
                if (m_pixels > kReportMaxPicturePixels)
                    m_error = ReportPicturesTooLargeText();
                else if (PastReaderLimit(reader, size))
                    m_error = ReportPictureUndrawableText(size);
                else
                    image = reader.read();
            }
        }
        m_pictures.insert(&o, image);
        return image;
    }

    bool Fits(const TReportItem &item, double size, const QSizeF &box, int flags, bool keepNames)
    {
        // Every attempt charges the full text: ten attempts on 300 letters cost 3000 measured
        // characters.
        if (!Spend(0, 0, item.Text.size()))
            return true; // ends the layout: any answer will do
        const QFont font = ReportFont(item.Family, size, item.Bold, item.Italic, item.Underline);
        // The names are already broken into lines here, so word wrap is taken off to keep the
        // measurement from breaking them again. The factor 0.97 must match the one in
        // BreakBetweenNames, or the printed lines would differ from the measured ones.
        if (keepNames)
            return ReportTextFits(font, ReportNameLines(font, item.Text, box.width() * 0.97), box,
                                  flags & ~Qt::TextWordWrap);
        return ReportTextFits(font, item.Text, box, flags);
    }

    // A timetable cell prints the lines its names were fitted in.
    static void BreakBetweenNames(TReportItem &item, const QSizeF &box)
    {
        item.Text =
            ReportNameLines(ReportFont(item.Family, item.FontSize, item.Bold, item.Italic, item.Underline),
                            item.Text, box.width() * 0.97, box.height());
        // The breaks are now in the text, and the painter must not add its own.
        item.WordWrap = false;
    }

    // Text, font and fitting of one content into a box.
    bool FillText(TReportItem &item, const TReportTextContent &c)
    {
        if (!Spend(0, c.Text.size(), 0) || !ContentText(c, item.Text) || !m_error.isEmpty())
            return false;
        item.Family = ReportResolveFamily(c.Font.Family);
        item.Bold = c.Font.Bold;
        item.Italic = c.Font.Italic;
        item.Underline = c.Font.Underline;
        item.Align = c.Align;
        item.WordWrap = c.WordWrap;
        item.TextColor = c.TextColor;
        item.FontSize = c.Font.Size;
        // The padding is taken off both sides. A frame 3 units wide would give -1, so the box
        // stops at 0.
        const QSizeF box(std::max(0.0, item.Rect.width() - 2 * kTextPadding),
                         std::max(0.0, item.Rect.height() - 2 * kTextPadding));
        const int flags = ReportTextFlags(c.Align, c.WordWrap);
        // Sizes go down from the font's own in half points while they stay
        // at or above the smallest; the largest that fits is searched by
        // halving, so a 500 point font costs a dozen measurements, not a
        // thousand.
        const double size = c.Font.Size;
        // A 12 point font has (12 - 6) / 0.5 = 12 steps and ends at 6. One of 10.3 has 8 and ends
        // at 6.3, not below the minimum. A font already under 6 has none and keeps its size. The
        // 1e-9 keeps a quotient just under a whole number from losing a step.
        const int steps = size < kReportMinFontSize
                              ? 0
                              : int(std::floor((size - kReportMinFontSize) / kReportShrinkStep + 1e-9));
        const double smallest = size - steps * kReportShrinkStep;
        const int capacity = TextCapacity(box);
        if (item.Text.size() > capacity) {
            item.Text.truncate(capacity);
            item.Clipped = true;
            item.FontSize = smallest;
        } else if (!Fits(item, size, box, flags, c.KeepNames)) {
            // The smallest size is tried before the search, which needs one end that fits. If even
            // that fails, the text is marked for clipping at this size.
            if (!Fits(item, smallest, box, flags, c.KeepNames)) {
                item.Clipped = true;
                item.FontSize = smallest;
            } else {
                // Counted in steps down from the full size: tooBig is known not to fit, fits is
                // known to. From 12 points with 9.5 the largest that fits, mid goes 6, 3, 4, 5;
                // the ends close at 4 and 5, and 12 - 5 * 0.5 = 9.5.
                int tooBig = 0, fits = steps;
                while (fits - tooBig > 1) {
                    const int mid = (tooBig + fits) / 2;
                    (Fits(item, size - mid * kReportShrinkStep, box, flags, c.KeepNames) ? fits : tooBig) =
                        mid;
                }
                item.FontSize = size - fits * kReportShrinkStep;
            }
        }
        // Comes last because the breaks depend on the final font size.
        if (c.KeepNames)
            BreakBetweenNames(item, box);
        return m_error.isEmpty();
    }

    void AddObject(const TReportObject &o, double x, double y)
    {
        // The reference stays valid because nothing called below starts a page; adding one could
        // move the list's elements.
        TReportPage &page = m_out.Pages.last();
        TReportItem item;
        item.Rect = QRectF(x, y, o.Width, o.Height);
        item.FrameSides = o.Frame.Sides;
        item.LineWidth = o.Frame.Width;
        item.LineColor = o.Frame.Color;
        item.Fill = o.Fill;
        switch (o.Kind) {
        case TReportObjectKind::Text:
            item.ItemKind = TReportItemKind::Text;
            if (!FillText(item, o.Content))
                return;
            break;
        case TReportObjectKind::Diagonal:
            item.ItemKind = TReportItemKind::Diagonal;
            if (!FillText(item, o.Content))
                return;
            // The fit took the labels as one text, but the painter splits them at the semicolons
            // and clips each by itself. So the font's own size is put back and the clip mark
            // removed.
            item.Clipped = false;
            item.FontSize = o.Content.Font.Size;
            item.LineWidth = o.LineWidth;
            item.LineColor = o.LineColor;
            item.FrameSides = o.Frame.Sides;
            break;
        case TReportObjectKind::Line:
            item.ItemKind = TReportItemKind::Line;
            item.LineWidth = o.LineWidth;
            item.LineColor = o.LineColor;
            break;
        case TReportObjectKind::Rect:
            item.ItemKind = TReportItemKind::Rect;
            break;
        case TReportObjectKind::Image:
            item.ItemKind = TReportItemKind::Image;
            item.Picture = Picture(o);
            item.KeepAspect = o.KeepAspect;
            break;
        case TReportObjectKind::Table:
            // A table adds its cells as items of its own and charges them there, so the object
            // itself adds none.
            AddTable(o.Table, x, y);
            return;
        case TReportObjectKind::Grid:
            return; // its rows print on their own (PrintGrid)
        }
        if (Spend(1, 0, 0))
            page.Items.append(item);
    }

    void AddTable(const TReportTable &t, double x, double y)
    {
        const int id = ++m_tableId;
        // Holds the edges, one more than there are columns or rows. From x = 10, widths 30 and 20
        // give 10, 40 and 60, and a cell spanning both columns runs from 10 to 60.
        QVector<double> xs(t.ColumnCount() + 1), ys(t.RowCount() + 1);
        xs[0] = x;
        ys[0] = y;
        for (int c = 0; c < t.ColumnCount(); ++c)
            xs[c + 1] = xs[c] + t.ColumnWidth(c);
        for (int r = 0; r < t.RowCount(); ++r)
            ys[r + 1] = ys[r] + t.RowHeight(r);
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColumnCount(); ++c) {
                const TReportTableCell &cell = t.Cell(r, c);
                if (cell.Covered)
                    continue;
                // A span reaching past the table is cut at its edge, which keeps the index into
                // the edges in range. The item gets the cut span as well.
                const int r2 = std::min(t.RowCount(), r + cell.RowSpan);
                const int c2 = std::min(t.ColumnCount(), c + cell.ColSpan);
                TReportItem item;
                item.ItemKind = TReportItemKind::Text;
                item.Rect = QRectF(QPointF(xs[c], ys[r]), QPointF(xs[c2], ys[r2]));
                item.FrameSides = cell.Frame.Sides;
                item.LineWidth = cell.Frame.Width;
                item.LineColor = cell.Frame.Color;
                item.Fill = cell.Fill;
                item.TableId = id;
                item.Row = r;
                item.Col = c;
                item.RowSpan = r2 - r;
                item.ColSpan = c2 - c;
                if (!FillText(item, cell.Content) || !Spend(1, 0, 0))
                    return;
                m_out.Pages.last().Items.append(item);
            }
    }

    const TReportTemplate &m_report;
    const TReportData &m_data;
    TReportDocument &m_out;
    const TReportLayoutWatch &m_watch;
    TReportEvalContext m_context;
    // Empty while all is well. Once it is set, Spend refuses everything and the loops run out.
    QString m_error;
    int m_rows = 1;
    int m_slot = 0;
    int m_tableId = 0;
    double m_sheetWidth = 0, m_sheetHeight = 0, m_left = 0, m_slotHeight = 0, m_firstTop = 0, m_pitch = 0;
    double m_footerHeight = 0;
    double m_y = 0;
    // True until a band or grid row is printed in the current slot.
    bool m_pageEmpty = true;
    qint64 m_pageItems = 0, m_pageSource = 0, m_pageMeasured = 0;
    qint64 m_items = 0, m_source = 0, m_measured = 0, m_pixels = 0;
    QHash<const TReportObject *, QImage> m_pictures;
};
} // namespace

QString ReportUnknownFieldText(const QString &name)
{
    return QStringLiteral("模板引用了不存在的字段：%1").arg(name);
}

QString ReportPageTooFullText(int page)
{
    return QStringLiteral("报表第%1页的内容过多，无法排版").arg(page);
}

QString ReportTooLargeText()
{
    return QStringLiteral("报表的内容过多（最多%1页、%2项），无法排版")
        .arg(kReportMaxPages)
        .arg(kReportMaxItems);
}

QString ReportPicturesTooLargeText()
{
    // The bound is shown in units of ten thousand pixels: 40000000 appears as 4000.
    return QStringLiteral("报表的图片过大（共超过%1万像素），无法排版").arg(kReportMaxPicturePixels / 10000);
}

QString ReportPictureUndrawableText(const QSize &size)
{
    return QStringLiteral("报表中有一张图片（%1×%2像素）超过能显示的大小，无法排版")
        .arg(size.width())
        .arg(size.height());
}

QString ReportStoppedText()
{
    return QStringLiteral("取消");
}

bool TReportLayout::Build(const TReportTemplate &report, const TReportData &data, TReportDocument &out,
                          QString &error, const TReportLayoutWatch &watch)
{
    // Cleared first, so a document used before does not keep its old pages.
    out = TReportDocument();
    TBuilder builder(report, data, out, watch);
    return builder.Run(error);
}

bool TReportLayout::CheckBounds(const TReportTemplate &report, QString &error,
                                const TReportLayoutWatch &watch)
{
    TReportData anything;
    // Every name is accepted, so only the template's own cost and expressions can make this fail.
    // The pages built are thrown away.
    anything.AnyName = true;
    TReportDocument doc;
    return Build(report, anything, doc, error, watch);
}
