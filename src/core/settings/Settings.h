#pragma once
#include "core/settings/CfgSettings.h"

// The project settings: a copy of `res.config` of the open project.
class TSettings
{
public:
    TSettings() = delete;

    // Reads keyname/keyvalue of `res.config`; on failure the former values stay.
    static bool Load();
    static int GetInt(const QString &key);
    static bool GetBool(const QString &key);
    static QString GetStr(const QString &key);
    static void SetInt(const QString &key, int value);
    static void SetStr(const QString &key, const QString &value);
    static TCfgSettings &Store();
};

// The machine's settings: a copy of `localsetting` of "config.db".
class TLocalSettings
{
public:
    TLocalSettings() = delete;

    static bool Load();
    static int GetInt(const QString &key);
    static bool GetBool(const QString &key);
    static QString GetStr(const QString &key);
    static void SetInt(const QString &key, int value);
    static void SetStr(const QString &key, const QString &value);
    static TCfgSettings &Store();
};
