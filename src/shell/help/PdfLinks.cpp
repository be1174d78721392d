/*
 * Reads the links of a PDF into one list per page and finds the link under a point. ReadPdfLinks
 * opens its own poppler document from the bytes, keeps links that lead to a page of this document
 * or to an address, and drops the rest. PdfLinkAt then searches one of these lists.
 */
#include "PdfLinks.h"

#include <QRegularExpression>

#include <poppler-link.h>
#include <poppler-qt6.h>

QList<QList<TPdfLink>> ReadPdfLinks(const QByteArray &pdf, const QString &password)
{
    QList<QList<TPdfLink>> pages;
    const QByteArray pw = password.toUtf8();
    // The one password is tried both as the owner's and as the user's.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf, pw, pw);
    if (!doc || doc->isLocked())
        return pages;
    const int count = doc->numPages();
    for (int i = 0; i < count; ++i) {
        QList<TPdfLink> links;
        if (std::unique_ptr<Poppler::Page> page = doc->page(i)) {
            for (const std::unique_ptr<Poppler::Link> &link : page->links()) {
                TPdfLink out;
                out.Area = link->linkArea().normalized();
                if (link->linkType() == Poppler::Link::Goto) {
                    const auto *go = static_cast<const Poppler::LinkGoto *>(link.get());
                    // A link into another file is not followed.
                    if (go->isExternal())
                        continue;
                    // Poppler counts pages from 1, TargetPage from 0. A destination without a
                    // usable page falls outside the range and the link is dropped.
                    const int target = go->destination().pageNumber() - 1;
                    if (target < 0 || target >= count)
                        continue;
                    out.TargetPage = target;
                } else if (link->linkType() == Poppler::Link::Browse) {
                    out.Url = static_cast<const Poppler::LinkBrowse *>(link.get())->url();
                    if (out.Url.isEmpty())
                        continue;
                    // "#page=N" names a page of this document (the carried
                    // manual's contents link so).
                    static const QRegularExpression pageRef(QStringLiteral("^#page=(\\d+)$"));
                    const QRegularExpressionMatch m = pageRef.match(out.Url);
                    if (m.hasMatch()) {
                        // "#page=3" gives 2. A number too large for an int converts to 0, becomes
                        // -1 and is dropped as well.
                        const int target = m.captured(1).toInt() - 1;
                        if (target < 0 || target >= count)
                            continue;
                        out.TargetPage = target;
                        // With the address cleared, a link carries either a target page or a Url,
                        // not both.
                        out.Url.clear();
                    }
                } else {
                    continue; // scripts, commands and the like never run
                }
                links << out;
            }
        }
        // Added even when the page has no links or could not be read, so that the list index stays
        // equal to the page index.
        pages << links;
    }
    return pages;
}

// Where areas overlap, the first link in the list wins. The result points into the caller's list
// and is valid only while that list is unchanged.
const TPdfLink *PdfLinkAt(const QList<TPdfLink> &links, QPointF pagePoint)
{
    for (const TPdfLink &l : links)
        if (l.Area.contains(pagePoint))
            return &l;
    return nullptr;
}
