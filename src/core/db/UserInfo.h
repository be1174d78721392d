#pragma once
#include <QString>

// The logged-in user of the process: the login dialog fills the name,
// password and remote connection fields, the local login the id and group.
struct TUserInfo {
    int id = 0;
    int company_id = 0;
    QString username;
    QString password;
    QString host;
    QString authuser;
    QString authcode;
    QString captcha;
    int port = 0;
    int group_id = 0;
    int partner_id = 0;
    QString partner_type;
    QString partner_name;
    int is_inherit = 0;
};

// The one record of the process.
TUserInfo &UserInfo();
