#pragma once
// Texts shown to users pass through GetLangText: first the dictionary that
// the program fills at run time (SetLangText), then the language pack, which
// answers the text itself when it knows no translation.
#include <QString>

#include <functional>

QString GetLangText(const QString &key);
QString GetLangText2(const QString &key); // the same lookup
// Adds key with text, or replaces the text of an existing key (exact keys).
void SetLangText(const QString &key, const QString &text);
// The pack's translation of key in the current language, or key.
QString TranslateByLangPack(const QString &key);

// Where the chosen interface language is kept, handed over at start-up by
// the data centre: read answers false when nothing can be read.
struct TLanguageStore {
    std::function<bool(int &index)> read;
    std::function<bool(int index)> write;
};
void SetLanguageStore(TLanguageStore store);

// The stored interface language. LoadLanguage reads it only when the pack
// has more than one language; ReadLanguageIndex answers 1 when nothing can
// be read (also without a store), SaveLanguage false without one.
void LoadLanguage();
int ReadLanguageIndex();
bool SaveLanguage();
void SwitchLanguage(); // the language menu commands: nothing to switch to

// Qt's own texts of its standard dialogs and buttons in the given language
// ("zh_CN"). 0 applied, 1 no translation found, 2 not applied.
int TranslateLCLStrings(const QString &lang);
// unitName: a translation catalogue; the standard dialogs' "lclstrconsts" is
// Qt's "qtbase".
int TranslateUnitFromResource(const QString &unitName, const QString &lang);
