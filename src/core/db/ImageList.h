#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A named list of tool and tree images held by the data centre and handed
// out through "asGetImageList". The data layer has no widgets, so it keeps
// the encoded images (PNG bytes); the widget layer turns them into icons.
struct TImageList {
    explicit TImageList(const QString &name) : Name(name) {}
    QString Name;
    QList<QByteArray> Images;
};
