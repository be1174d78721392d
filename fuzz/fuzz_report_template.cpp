// libs: reports
// Report templates come from ".rdb" files anyone can hand over: any bytes,
// packed or as plain JSON, are either read or refused with a message. What
// is read writes back to a document that reads again to the same document,
// lays out with a small data set and as the import check does within the
// layout's bounds (or is refused with a message), and expression texts
// evaluate or are refused, never crash.
#include "reports/engine/ReportExpression.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

// A small quarantine for freed memory, as the workbook targets have: a
// large template's many small allocations otherwise cost more than reading
// it. The font library keeps its configuration for the life of the process;
// leaks of this code are still reported.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace
{
// Text is measured with the machine's fonts: they need an application.
void NeedApplication()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_report_template";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

const TReportData &SmallData()
{
    static TReportTableSource classes(QStringLiteral("课程表"),
                                      {QStringLiteral("id"), QStringLiteral("name")});
    static TReportTableSource lessons(QStringLiteral("课程表明细"),
                                      {QStringLiteral("order_id"), QStringLiteral("cell1")});
    static const TReportData data = [] {
        for (int i = 1; i <= 3; ++i) {
            classes.AppendRow({i, QStringLiteral("初一(%1)班").arg(i)});
            lessons.AppendRow({i, QStringLiteral("语文%1").arg(i)});
        }
        TReportData d;
        d.Sources = {&classes, &lessons};
        d.Variables.insert(QStringLiteral("学校名称"), QStringLiteral("演示中学"));
        return d;
    }();
    return data;
}

void CheckLayout(const TReportTemplate &report)
{
    NeedApplication();
    TReportDocument doc;
    QString error;
    if (!TReportLayout::Build(report, SmallData(), doc, error) && error.isEmpty())
        abort(); // a refused layout always says why
    // The import check's layout, every name empty: the same.
    error.clear();
    if (!TReportLayout::CheckBounds(report, error) && error.isEmpty())
        abort();
}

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
    if (UnpackReportTemplate(bytes, report, error)) {
        CheckRoundTrip(report);
        CheckLayout(report);
    } else if (error.isEmpty()) {
        abort(); // a refusal always says why
    }
    TReportTemplate plain;
    if (ReportTemplateFromJson(bytes, plain, error)) {
        CheckRoundTrip(plain);
        CheckLayout(plain);
    }
    if (size < 4096)
        CheckExpression(bytes);
    return 0;
}
