/*
 * Keeps the shared record in a function-local static, built on first call.
 */
#include "core/db/UserInfo.h"

TUserInfo &UserInfo()
{
    static TUserInfo info;
    return info;
}
