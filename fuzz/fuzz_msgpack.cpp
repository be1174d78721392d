// libs: core
// MsgPack documents from outside (remote replies, stored request documents):
// any bytes either load or are refused with EQMsgPackError, never crash, and
// a document that loaded survives a write and a second read unchanged.
#include "core/api/QMsgPack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TQMsgPack doc;
    QString error;
    if (!doc.TryLoadFromMsgPack(bytes, &error))
        return 0;
    const QByteArray again = doc.ToMsgPack();
    TQMsgPack copy;
    if (!copy.TryLoadFromMsgPack(again, &error) || copy.ToMsgPack() != again)
        std::abort(); // what we wrote we must read back
    // Path reads walk the tree the way request handlers do.
    (void)doc.AsString(QStringLiteral("cmd.funname"));
    (void)doc.AsInteger(QStringLiteral("TotalGroup"));
    (void)doc.ItemByPath(QStringLiteral("Group1.data"));
    return 0;
}
