#pragma once
// The links of a PDF's pages: where each one is and where it leads. Qt's PDF
// module of this Qt version shows no links, so they are read with poppler.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

struct TPdfLink {
    QRectF Area;         // on the unturned page, in 0..1 of its width and height
    int TargetPage = -1; // 0-based page of a link inside the document, else -1
    QString Url;         // the address of a link out of the document
};

// One list per page; empty lists for a document poppler cannot read.
QList<QList<TPdfLink>> ReadPdfLinks(const QByteArray &pdf, const QString &password = QString());

// The link under a point given in 0..1 of the unturned page, or nullptr.
const TPdfLink *PdfLinkAt(const QList<TPdfLink> &links, QPointF pagePoint);
