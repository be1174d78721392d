#pragma once
#include "core/api/QMsgPack.h"
#include "core/parser/MainClientParser.h"

// Short reads of the keys of a command group, a sub-group or a record node,
// shared by the parts of the command builder.
namespace GroupKeys
{

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}
inline bool has(const TQMsgPack &n, const char *key)
{
    return n.Exists(S(key));
}
inline QString str(const TQMsgPack &n, const char *key)
{
    return n.AsString(S(key));
}
inline int num(const TQMsgPack &n, const char *key)
{
    return n.AsInteger(S(key));
}
// The node under key, or an empty node when there is none.
inline const TQMsgPack &child(const TQMsgPack &n, const char *key)
{
    static const TQMsgPack empty;
    const TQMsgPack *p = n.ItemByPath(S(key));
    return p ? *p : empty;
}
// The table the statements of a node go to: the model under renameKey when
// the node names one, else the model under modelKey ("." to "_" both).
inline QString targetTable(const TQMsgPack &n, const char *modelKey, const char *renameKey)
{
    return TMainClientParser::TableOf(has(n, renameKey) ? str(n, renameKey) : str(n, modelKey));
}

} // namespace GroupKeys
