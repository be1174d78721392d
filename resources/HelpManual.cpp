#include "HelpManual.h"

#include <cstddef>

// Defined in the source that mkmanual generates at build time.
extern const unsigned char kHelpManualZst[];
extern const std::size_t kHelpManualZstSize;

QByteArray HelpManualZst()
{
    // Static bytes: no copy until someone writes into the array.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kHelpManualZst),
                                   static_cast<qsizetype>(kHelpManualZstSize));
}
