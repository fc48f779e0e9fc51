#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The program's language. Dutch is the language of the sources; English comes from a translation
// embedded in the program. Stored data, file names and settings keys do not depend on it.
namespace language {

inline constexpr char Dutch[] = "nl";
inline constexpr char English[] = "en";

// True for the codes --lang and the setting "taal" take: "nl" and "en".
bool isKnown(const QString& code);

// The language to use: the option over the setting over the system's locale (English for en*).
// An unknown option or setting is passed over.
QString choose(const QString& option, const QString& setting, const QLocale& system);

// The value of the option --`name` in the program's arguments, without judging the rest: read
// before the translated parser exists.
QString optionValue(const QStringList& arguments, const QString& name);

// Where Qt's own qtbase_<lang>.qm lie: the installed Qt's translations, on Windows the folder
// "translations" beside the program.
QString qtTranslationsFolder();

// Loads Torvane's and Qt's translations for `code` into the running application, in place of those
// of an earlier call. False when Torvane's own translation is missing; Qt's may be absent.
bool install(const QString& code, const QString& qtFolder = qtTranslationsFolder());

} // namespace language
