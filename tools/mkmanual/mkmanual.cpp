// Build-time tool: renders the user manual (Markdown) to a PDF whose text is
// searchable, packs it as one zstd frame and writes it as a C++ array that
// the program carries as "helpdata".
#include "../common/CppBytes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <zstd.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{

// Every chapter ("# ") after the first starts on a page of its own.
void breakBeforeChapters(QTextDocument &doc)
{
    bool first = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() != 1)
            continue;
        if (first) {
            first = false;
            continue;
        }
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.setBlockFormat(f);
    }
}

// Pictures are named relative to the manual; one that cannot be loaded
// fails the build instead of printing as an empty box.
bool loadPictures(QTextDocument &doc, QString &missing)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            const QVariant picture = doc.resource(QTextDocument::ImageResource, QUrl(name));
            if (picture.isNull()) {
                missing = name;
                return false;
            }
            // Added, not only cached: printing lays out a copy of the document.
            doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        }
    return true;
}

// The chapters ("# ") after the title, as the contents list them.
QStringList chapterTitles(const QTextDocument &doc)
{
    QStringList titles;
    bool first = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() != 1)
            continue;
        if (!first)
            titles << b.text();
        first = false;
    }
    return titles;
}

// The contents after the title: one line a chapter, each a link to the
// chapter's page ("#page=N", 1-based; 0 until the pages are known). The
// links' targets never change the text, so the layout stays the same.
void writeContents(QTextDocument &doc, const QStringList &titles, const QList<int> &pages)
{
    QTextBlock title = doc.begin();
    while (title.isValid() && title.blockFormat().headingLevel() != 1)
        title = title.next();
    if (!title.isValid() || titles.isEmpty())
        return;
    QTextCursor c(title);
    c.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat plain;
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(13);
    c.insertBlock(plain);
    c.insertText(QStringLiteral("目录"), heading);
    for (int i = 0; i < titles.size(); ++i) {
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("#page=%1").arg(pages.value(i)));
        link.setForeground(QColor(0x1a, 0x4f, 0xb0));
        link.setFontUnderline(true);
        c.insertBlock(plain);
        c.insertText(titles[i], link);
    }
}

// The page (1-based) on which each chapter starts: the first page, after the
// contents, whose text begins with the chapter's title.
QList<int> chapterPages(const QByteArray &pdf, const QStringList &titles)
{
    QList<int> pages;
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument reader;
    reader.load(&buffer);
    int from = 1;
    for (const QString &t : titles) {
        int found = 0;
        for (int p = from; p < reader.pageCount() && !found; ++p)
            if (reader.getAllText(p).text().trimmed().startsWith(t))
                found = p + 1;
        pages << found;
        if (found)
            from = found;
    }
    return pages;
}

QByteArray printPdf(QTextDocument &doc)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("排课系统操作手册"));
    writer.setCreator(QStringLiteral("mkmanual"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    doc.print(&writer);
    buffer.close();
    return pdf;
}

QByteArray renderPdf(const QString &markdown, const QString &folder)
{
    QTextDocument doc;
    doc.setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    // The CJK font whose text extracts as written (searchable in the viewer).
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(11);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setMarkdown(markdown);
    const QStringList titles = chapterTitles(doc);
    QString missing;
    if (!loadPictures(doc, missing)) {
        std::fprintf(stderr, "mkmanual: cannot load the picture %s\n", missing.toLocal8Bit().constData());
        return QByteArray();
    }
    // Printed twice: the first print tells the pages the contents link to.
    QTextDocument *draft = doc.clone();
    writeContents(*draft, titles, {});
    breakBeforeChapters(*draft);
    const QList<int> pages = chapterPages(printPdf(*draft), titles);
    delete draft;
    if (pages.contains(0)) {
        std::fprintf(stderr, "mkmanual: a chapter's page was not found for the contents\n");
        return QByteArray();
    }
    writeContents(doc, titles, pages);
    breakBeforeChapters(doc);
    return printPdf(doc);
}

std::string cppArray(const QByteArray &bytes)
{
    return CppByteArraySource("// Generated by mkmanual from resources/help/manual.md; do not edit.\n"
                              "#include <cstddef>\n\n"
                              "extern const unsigned char kHelpManualZst[];\n"
                              "extern const std::size_t kHelpManualZstSize;\n\n"
                              "alignas(8) const unsigned char kHelpManualZst[] = {",
                              bytes, 24, "kHelpManualZstSize");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkmanual <manual.md> <out.pdf.zst> <out.cpp>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkmanual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray pdf =
        renderPdf(QString::fromUtf8(in.readAll()), QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!pdf.startsWith("%PDF")) {
        std::fprintf(stderr, "mkmanual: the PDF was not written\n");
        return 1;
    }

    QByteArray packed(static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(pdf.size()))), '\0');
    const size_t n = ZSTD_compress(packed.data(), static_cast<size_t>(packed.size()), pdf.constData(),
                                   static_cast<size_t>(pdf.size()), 19);
    if (ZSTD_isError(n)) {
        std::fprintf(stderr, "mkmanual: ZSTD_compress: %s\n", ZSTD_getErrorName(n));
        return 1;
    }
    packed.truncate(static_cast<qsizetype>(n));
    const std::string cpp = cppArray(packed);
    if (!WriteWholeFile(argv[2], packed) || !WriteWholeFile(argv[3], QByteArray::fromStdString(cpp))) {
        std::fprintf(stderr, "mkmanual: cannot write the output files\n");
        return 1;
    }
    std::printf("mkmanual: %lld bytes of PDF, %zu packed\n", static_cast<long long>(pdf.size()), n);
    return 0;
}
