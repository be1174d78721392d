#pragma once
#include "core/settings/CfgSettings.h"

// Class-method reads and writes of one global settings store; Facade names
// the store (Facade::Store()).
template <class Facade> class TSettingsFacade
{
public:
    TSettingsFacade() = delete;

    static int GetInt(const QString &key) { return Facade::Store().GetInt(key); }
    static bool GetBool(const QString &key) { return Facade::Store().GetBool(key); }
    static QString GetStr(const QString &key) { return Facade::Store().GetStr(key); }
    static void SetInt(const QString &key, int value) { Facade::Store().SetInt(key, value); }
    static void SetStr(const QString &key, const QString &value) { Facade::Store().SetStr(key, value); }
};

// The project settings: a copy of `res.config` of the open project.
class TSettings : public TSettingsFacade<TSettings>
{
public:
    // Reads keyname/keyvalue of `res.config`; on failure the former values stay.
    static bool Load();
    static TCfgSettings &Store();
};

// The machine's settings: a copy of `localsetting` of "config.db".
class TLocalSettings : public TSettingsFacade<TLocalSettings>
{
public:
    // Reads `localsetting`; on failure the former values stay.
    static bool Load();
    static TCfgSettings &Store();
    // Writes one key's row of `localsetting` (updated, or inserted when
    // missing); the caller holds any transaction. Memory is left alone.
    static bool WriteKey(const QString &key, const QString &value, QString &msg);
};
