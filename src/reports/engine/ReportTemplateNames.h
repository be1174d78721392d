/*
 * Pairs each fixed word of the JSON form with its enum or Qt flag value, so that writing and
 * reading go through the same tables. NameOf looks a value up to get the word, and TReader::Named
 * searches the same arrays by word; ColorText and SidesText cover values that are composed rather
 * than listed.
 */
#pragma once
// The names a template file gives object and band kinds, alignments, colours
// and frame sides, shared by the template's writer and reader.
#include "reports/engine/ReportTemplate.h"

#include <QColor>
#include <QString>

#include <cstddef>

namespace ReportTemplateNames
{
struct TNamed {
    const char *name;
    int value;
};

inline constexpr TNamed kObjectKinds[] = {
    {"text", int(TReportObjectKind::Text)},      {"line", int(TReportObjectKind::Line)},
    {"rect", int(TReportObjectKind::Rect)},      {"image", int(TReportObjectKind::Image)},
    {"table", int(TReportObjectKind::Table)},    {"diagonal", int(TReportObjectKind::Diagonal)},
    {"reportgrid", int(TReportObjectKind::Grid)}};
inline constexpr TNamed kBandKinds[] = {
    {"reportTitle", int(TReportBandKind::ReportTitle)},     {"pageHeader", int(TReportBandKind::PageHeader)},
    {"masterData", int(TReportBandKind::MasterData)},       {"detailData", int(TReportBandKind::DetailData)},
    {"reportSummary", int(TReportBandKind::ReportSummary)}, {"pageFooter", int(TReportBandKind::PageFooter)}};
inline constexpr TNamed kHAligns[] = {{"left", Qt::AlignLeft},
                                      {"center", Qt::AlignHCenter},
                                      {"right", Qt::AlignRight},
                                      {"justify", Qt::AlignJustify}};
inline constexpr TNamed kVAligns[] = {
    {"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};

// A value missing from the table gets the name of the first entry, so the order of entries
// matters: an unlisted horizontal alignment comes out as left.
template <size_t N> QString NameOf(const TNamed (&table)[N], int value)
{
    for (const TNamed &n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(table[0].name);
}

QString ColorText(const QColor &c);
QString SidesText(int sides);
} // namespace ReportTemplateNames
