// courseschedule-xlsread <file> <memory limit in bytes>
// Reads one .xls workbook and writes the answer (XlsChildStream.h) to its
// standard output. It runs apart from the program so that a fault of the .xls
// library ends only this process; it limits its own memory before it reads.
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsChildStream.h"
#include "core/xls/XlsReader.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool Limit(int resource, rlim_t value)
{
    rlimit r{value, value};
    return setrlimit(resource, &r) == 0;
}

bool WriteAll(const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(1, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const long long memory = std::atoll(argv[2]);
    // A sanitizer reserves terabytes of address space for its own books: there
    // the memory limit would stop the program before it starts.
    // Without its memory limit the library must not run: the parent takes the
    // failed exit as a refusal.
    if (memory > 0 && !kSanitized && !Limit(RLIMIT_AS, rlim_t(memory)))
        return 3;
    Limit(RLIMIT_CORE, 0);
    // A backstop for a lost parent; the parent's own clock is the real limit.
    Limit(RLIMIT_CPU, 60);

    QByteArray answer;
    try {
        TXLWorkbook book;
        QString msg;
        answer = ReadXlsFile(QFile::decodeName(argv[1]), book, msg) ? EncodeXlsAnswer(book)
                                                                    : EncodeXlsRefusal(msg);
    } catch (const std::bad_alloc &) {
        answer = EncodeXlsRefusal(
            QStringLiteral("工作簿太大，读取所需内存超过%1MB，无法读取").arg(memory / (1024 * 1024)));
    }
    return WriteAll(answer) ? 0 : 1;
}
