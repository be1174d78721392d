#include "core/parser/SqlToolPragmas.h"

namespace
{

// The comparison is exact, so callers pass a folded name and the lists must be written in lower
// case.
template <std::size_t N> bool oneOf(const QString &name, const char *const (&names)[N])
{
    for (const char *x : names)
        if (name == QLatin1String(x))
            return true;
    return false;
}

// Arguments of these name what to look at; they set nothing.
bool isLookup(const QString &n)
{
    static const char *const names[] = {
        "table_info",       "table_xinfo",       "index_info",      "index_xinfo", "index_list",
        "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check", "table_list"};
    return oneOf(n, names);
}

// Without a value these only answer the current setting.
bool isFileHeldSetting(const QString &n)
{
    static const char *const names[] = {
        "locking_mode",   "journal_mode",    "journal_size_limit", "temp_store", "temp_store_directory",
        "query_only",     "synchronous",     "fullfsync",          "mmap_size",  "checkpoint_fullfsync",
        "cache_spill",    "cache_size",      "default_cache_size", "page_size",  "data_store_directory",
        "auto_vacuum",    "max_page_count",  "secure_delete",      "encoding",   "wal_autocheckpoint",
        "busy_timeout",   "soft_heap_limit", "hard_heap_limit",    "threads",    "read_uncommitted",
        "lock_proxy_file"};
    return oneOf(n, names);
}

// These act on the file or the memory whenever they run.
bool isFileHeldAction(const QString &n)
{
    static const char *const names[] = {"wal_checkpoint", "incremental_vacuum", "shrink_memory"};
    return oneOf(n, names);
}

} // namespace

bool IsGuardedPragmaName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    static const char *const exact[] = {"key",
                                        "rekey",
                                        "hexkey",
                                        "hexrekey",
                                        "textkey",
                                        "textrekey",
                                        "kdf_iter",
                                        "plaintext_header_size",
                                        "writable_schema",
                                        "schema_version"};
    if (oneOf(n, exact))
        return true;
    // Matches whole families: any name beginning with "cipher", such as "cipher_page_size", is
    // guarded without being listed.
    static const char *const prefixes[] = {"cipher", "legacy", "hmac", "fast_kdf", "mc_"};
    for (const char *p : prefixes)
        if (n.startsWith(QLatin1String(p)))
            return true;
    return false;
}

bool IsCipherFunctionName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    static const char *const prefixes[] = {"sqlite3mc", "sqlcipher", "wxsqlite"};
    for (const char *p : prefixes)
        if (n.startsWith(QLatin1String(p)))
            return true;
    // These two words count anywhere in the name, not only at its start.
    return n.contains(QLatin1String("codec")) || n.contains(QLatin1String("cipher"));
}

TPragmaKind PragmaKind(const QString &name, bool hasValue)
{
    const QString n = name.trimmed().toLower();
    // Tested first, so a guarded name is refused even when it is only read.
    if (IsGuardedPragmaName(n))
        return TPragmaKind::Guarded;
    // "journal_mode" alone falls through to Read, but with a value it is FileHeld;
    // "wal_checkpoint" is FileHeld either way.
    if (isFileHeldAction(n) || (hasValue && isFileHeldSetting(n)))
        return TPragmaKind::FileHeld;
    // Has to come before the value test: "table_info(t)" carries a value and would otherwise count
    // as a Setting.
    if (isLookup(n))
        return TPragmaKind::Read;
    // "optimize" writes the statistics tables without a value.
    if (hasValue || n == QLatin1String("optimize"))
        return TPragmaKind::Setting;
    // Names on no list end up here without a value and as Setting with one: "user_version" reads,
    // "user_version = 5" asks first.
    return TPragmaKind::Read;
}
