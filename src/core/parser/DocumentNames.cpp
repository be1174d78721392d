/*
 * Walks a command document depth first and cleans, in place, the name texts held in its value
 * nodes. The first name that cleans to nothing ends the whole walk with false; values handled
 * before it keep their cleaned text.
 */
#include "core/parser/DocumentNames.h"

#include "core/api/QMsgPack.h"
#include "core/util/NameText.h"

namespace
{

bool isValues(const TQMsgPack &node)
{
    const QString name = node.Name();
    return name == QLatin1String("data") || name == QLatin1String("relateddata");
}

bool cleanValues(TQMsgPack &values, QString &msg)
{
    for (int i = 0; i < values.Count(); ++i) {
        TQMsgPack &value = *values.Items(i);
        if (value.DataType() != TQMsgPackType::String || !IsNameColumn(value.Name()))
            continue;
        const QString text = value.AsString();
        const QString clean = CleanName(text);
        // A text that was empty from the start passes; only one emptied by the cleaning is
        // refused.
        if (clean.isEmpty() && !text.isEmpty()) {
            msg = InvisibleNameText(QStringLiteral("名称"));
            return false;
        }
        if (clean.size() != text.size())
            value.SetString(clean);
    }
    return true;
}

} // namespace

bool CleanDocumentNames(TQMsgPack &node, QString &msg)
{
    if (isValues(node) && !cleanValues(node, msg))
        return false;
    for (int i = 0; i < node.Count(); ++i)
        if (!CleanDocumentNames(*node.Items(i), msg))
            return false;
    return true;
}
