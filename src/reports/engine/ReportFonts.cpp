/*
 * Picks font families, builds fonts and measures text for report boxes and timetable cells. Both
 * measuring functions use one shared 96 dpi device, so their results are in report units and do
 * not depend on the screen. A font should come from ReportFont with a resolved family, since its
 * hinting and kerning settings affect the measured widths.
 */
#include "reports/engine/ReportFonts.h"

#include "core/util/CellNames.h"
#include "reports/engine/ReportTemplate.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace
{
// A device of 96 dots per inch: measured there, a point size gives
// lengths in report units.
const QImage &MeasureDevice()
{
    // Built once on first use. 96 / 0.0254 is about 3779.5 dots per metre, rounded to 3780.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kReportUnitsPerInch / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

bool HasFamily(const QString &family)
{
    static QMutex mutex;
    static QSet<QString> families;
    static bool loaded = false;
    // Covers both the one-time fill and the lookup, so threads can ask at the same time. Families
    // installed after the fill are not seen.
    QMutexLocker lock(&mutex);
    if (!loaded) {
        // Without an application the font database is empty: ask again later.
        if (!QGuiApplication::instance())
            return false;
        for (const QString &f : QFontDatabase::families())
            families.insert(f.toLower());
        loaded = true;
    }
    return families.contains(family.toLower());
}
} // namespace

QString ReportResolveFamily(const QString &family)
{
    const QString fallback = QString::fromUtf8(kReportFallbackFamily);
    if (family.trimmed().isEmpty() || family == QString::fromUtf8(kReportDefaultFamily) || !HasFamily(family))
        return fallback;
    return family;
}

QFont ReportFont(const QString &family, double points, bool bold, bool italic, bool underline)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Unhinted glyphs scale linearly, so text measured at 96 dpi keeps its
    // line breaks on a 300 dpi PDF or printer.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int ReportTextFlags(Qt::Alignment align, bool wordWrap)
{
    int flags = int(align);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

bool ReportTextFits(const QFont &font, const QString &text, const QSizeF &box, int flags)
{
    if (text.isEmpty())
        return true;
    const QFontMetricsF metrics(font, &MeasureDevice());
    // A little room for rounding differences between devices.
    const QRectF need = metrics.boundingRect(QRectF(0, 0, box.width() * 0.97, box.height()), flags, text);
    // The text was wrapped at 97 % of the width, so it is compared with that: in a box 100 wide, a
    // single word of 98 does not fit. The 0.01 absorbs floating-point error.
    return need.width() <= box.width() * 0.97 + 0.01 && need.height() <= box.height() + 0.01;
}

QString ReportNameLines(const QFont &font, const QString &text, double width, double height)
{
    const QFontMetricsF metrics(font, &MeasureDevice());
    const auto measure = [&metrics](const QString &s) { return metrics.horizontalAdvance(s); };
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QStringList lines;
    // Each own line is packed separately, so existing breaks survive; a blank one stays as an
    // empty line.
    for (const QString &own : plain.split(QLatin1Char('\n')))
        lines << (own.trimmed().isEmpty() ? QStringList{QString()} : CellNames::Pack(own, measure, width));
    if (height <= 0)
        return lines.join(QLatin1Char('\n'));
    // With a height of 50 and a line spacing of 16 this allows 3 lines. At least one is kept even
    // when the height is less than a line.
    const int most = std::max(1, int(height / metrics.lineSpacing()));
    const bool more = lines.size() > most;
    lines = lines.mid(0, most);
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = more && i + 1 == lines.size();
        // The last kept line gets the ellipsis even if it fits, to show that lines were dropped;
        // its trailing marks go first so that they do not stand before the "…".
        if (last || measure(lines[i]) > width)
            lines[i] = CellNames::WithEllipsis(last ? CellNames::WithoutTrailingMarks(lines[i]) : lines[i],
                                               measure, width);
    }
    return lines.join(QLatin1Char('\n'));
}
