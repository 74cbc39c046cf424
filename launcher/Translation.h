// The launcher's texts in the languages its description gives (Caption[de] = ...), as launcherc
// writes them into the generated Description.h, and how the desktop's language picks among them.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct Translation {
    const char* language;  // as the description writes it (de, pt_BR, sr@latin); "" for the plain key
    const char* key;       // Caption1 to Caption5, Title, TaskbarTitle, or a [Messages] key
    const char* text;      // UTF-8
};

// The languages the desktop asks for, most wanted first, as gettext reads them: the locale of
// messages is the first set of LC_ALL, LC_MESSAGES and LANG; when it is "C" or "POSIX" (or unset)
// nothing is translated, else LANGUAGE (a colon list) when set, else that locale. Each becomes the
// names a translation may be written under, most particular first: de_DE.UTF-8@euro gives
// de_DE@euro, de_DE, de@euro, de.
using Environment = const char* (*)(const char* name);
std::vector<std::string> DesktopLanguages(Environment getenv);

// The text of key in the first of languages the table has it in, else nullptr (the plain key's).
const char* Translate(std::span<const Translation> table, const std::vector<std::string>& languages,
                      std::string_view key);
// True when one of languages has a translation in the table: some text differs from the plain one.
bool ChoosesTranslation(std::span<const Translation> table, const std::vector<std::string>& languages);

}  // namespace launcher
