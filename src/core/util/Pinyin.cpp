/*
 * Builds a search code by walking the text one code point at a time: ASCII is copied, Han
 * characters go through ICU to plain Latin letters, and the first letter is kept in upper case.
 * The ICU object is made on the first Han character a thread meets and reused by that thread
 * afterwards.
 */
#include "core/util/Pinyin.h"

#include <QList>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>

namespace
{

// ICU's transliterator is costly to build and not shared between threads.
icu::Transliterator *hanToAscii()
{
    // A failed build is kept as null and not tried again in this thread; Han characters are then
    // dropped while ASCII still comes through.
    thread_local std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> tr(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            tr.reset();
        return tr;
    }();
    return t.get();
}

bool isHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

} // namespace

QString GetPinyinInitials(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            out += QChar(static_cast<ushort>(c));
            continue;
        }
        if (!isHan(c))
            continue;
        icu::Transliterator *tr = hanToAscii();
        if (!tr)
            continue;
        // Each character is converted alone, so its neighbours have no say in which reading is
        // chosen.
        icu::UnicodeString u(static_cast<UChar32>(c));
        tr->transliterate(u);
        // 初 becomes "chu" and gives C. Leading spaces are passed over; any other non-letter ends
        // the search.
        for (int32_t i = 0; i < u.length(); ++i) {
            const char16_t ch = u.charAt(i);
            if (ch >= u'a' && ch <= u'z') {
                out += QChar(ch - u'a' + u'A');
                break;
            }
            if (ch >= u'A' && ch <= u'Z') {
                out += QChar(ch);
                break;
            }
            if (ch != u' ')
                break; // no reading: dropped
        }
    }
    return out;
}
