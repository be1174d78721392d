// libs: core
// Filter texts typed by users and built by views: any text either compiles
// and filters the rows or is refused with EDatabaseError.
#include "core/data/DatabaseError.h"
#include "core/data/QMemTable.h"

#include <QDate>

#include <cstdint>

namespace
{
TQMemTable &table()
{
    static TQMemTable *t = [] {
        auto *p = new TQMemTable;
        p->AddField(QStringLiteral("id"), ftInteger);
        p->AddField(QStringLiteral("name"), ftWideString, 32);
        p->AddField(QStringLiteral("score"), ftFloat);
        p->AddField(QStringLiteral("active"), ftBoolean);
        p->AddField(QStringLiteral("birthday"), ftDate);
        p->Open();
        p->AppendRecord({1, QStringLiteral("张三"), 3.5, true, QDate(2010, 5, 1)});
        p->AppendRecord({2, QStringLiteral("li%_si"), QVariant(), false, QVariant()});
        p->AppendRecord({3, QString(), -1e300, QVariant(), QDate(1, 1, 1)});
        return p;
    }();
    return *t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    TQMemTable &t = table();
    // The first byte picks the options; the rest is the text.
    t.SetFilterOptions(data[0] & 1 ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        t.SetFilter(text);
        t.SetFiltered(true);
        for (t.First(); !t.Eof(); t.Next())
            (void)t.FieldByName(QStringLiteral("name"))->AsString();
    } catch (const EDatabaseError &) {
    }
    t.SetFiltered(false);
    return 0;
}
