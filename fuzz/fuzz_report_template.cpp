// libs: reports
// Report templates come from ".rdb" files anyone can hand over: any bytes,
// packed or as plain JSON, are either read or refused with a message. What
// is read writes back to a document that reads again to the same document,
// and expression texts evaluate or are refused, never crash.
#include "reports/engine/ReportExpression.h"
#include "reports/engine/ReportTemplateIO.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void CheckRoundTrip(const TReportTemplate &report)
{
    const QByteArray once = ReportTemplateToJson(report);
    TReportTemplate again;
    QString error;
    if (!ReportTemplateFromJson(once, again, error))
        abort(); // a written template must read back
    if (ReportTemplateToJson(again) != once)
        abort(); // and write the same document again
}

void CheckExpression(const QByteArray &bytes)
{
    static TReportTableSource source(QStringLiteral("课程表"),
                                     {QStringLiteral("id"), QStringLiteral("name")});
    static const bool filled = [] {
        source.AppendRow({1, QStringLiteral("初一(1)班")});
        return true;
    }();
    (void)filled;
    TReportData data;
    data.Sources = {&source};
    data.Variables.insert(QStringLiteral("学校名称"), QStringLiteral("演示中学"));
    data.Functions = [](const QString &name, const QVariantList &args, bool &handled) -> QVariant {
        handled = name == QStringLiteral("_");
        return args.value(0);
    };
    TReportEvalContext context;
    context.Data = &data;
    QString out, error;
    ExpandReportText(QString::fromUtf8(bytes), context, out, error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TReportTemplate report;
    QString error;
    if (UnpackReportTemplate(bytes, report, error))
        CheckRoundTrip(report);
    else if (error.isEmpty())
        abort(); // a refusal always says why
    TReportTemplate plain;
    if (ReportTemplateFromJson(bytes, plain, error))
        CheckRoundTrip(plain);
    if (size < 4096)
        CheckExpression(bytes);
    return 0;
}
