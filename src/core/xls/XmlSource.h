#pragma once
// An XML part handed to QXmlStreamReader as a device: read that way it is
// decoded a few kilobytes at a time, where given the bytes themselves it
// would be decoded whole into a second copy twice their size.
#include <QBuffer>
#include <QByteArray>

class TXmlSource : public QBuffer
{
public:
    explicit TXmlSource(const QByteArray &xml)
    {
        setData(xml); // shared, not copied
        open(QIODevice::ReadOnly);
    }
};
