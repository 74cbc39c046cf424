// Choosing the desktop's language, the way gettext and the desktop-entry files do.
#include "launcher/Translation.h"

#include <algorithm>

#include "win/Text.h"

namespace launcher {
namespace {

// Turns locale variables into an ordered list of language names and looks texts up by it.
// DesktopLanguages splits the chosen value at colons, and AddVariants expands each element into at
// most four names. Translate and ChoosesTranslation then match that list against the table. A
// variable set to an empty string counts as unset.
const char* FirstSet(Environment getenv, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const char* value = getenv(name); value && *value) return value;
    return nullptr;
}

bool IsPlainLocale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// The first position of a repeated name is kept, which preserves the order of preference. The
// emptiness test is on name, so a bare modifier such as "@euro" adds nothing.
void Add(std::vector<std::string>& out, std::string_view name, std::string_view modifier = {}) {
    std::string variant(name);
    variant += modifier;
    if (!name.empty() && std::ranges::find(out, variant) == out.end()) out.push_back(std::move(variant));
}

// lang_COUNTRY.CODESET@MODIFIER as the names to look for, most particular first.
void AddVariants(std::string_view locale, std::vector<std::string>& out) {
    const auto at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at);
    // The name ends at the first '.' or '@'; with neither, both finds give npos and the whole
    // locale is kept. For sr_RS.UTF-8@latin the '.' at 5 leaves sr_RS.
    const std::string_view name = locale.substr(0, std::min(at, locale.find('.')));
    const std::string_view language = name.substr(0, name.find('_'));
    if (!modifier.empty()) Add(out, name, modifier);
    Add(out, name);
    if (!modifier.empty()) Add(out, language, modifier);
    Add(out, language);
}

}  // namespace

std::vector<std::string> DesktopLanguages(Environment getenv) {
    const char* locale = FirstSet(getenv, {"LC_ALL", "LC_MESSAGES", "LANG"});
    if (!locale || IsPlainLocale(locale)) return {};
    std::vector<std::string> languages;
    const char* list = FirstSet(getenv, {"LANGUAGE"});
    std::string_view rest = list ? list : locale;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        AddVariants(rest.substr(0, colon), languages);
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return languages;
}

const char* Translate(std::span<const Translation> table, const std::vector<std::string>& languages,
                      std::string_view key) {
    // Languages form the outer loop, so their order outranks the table's: for de then fr, a de row
    // wins even when the fr row stands first.
    for (const std::string& language : languages)
        for (const Translation& t : table)
            if (key == t.key && win::SameText(language, t.language)) return t.text;
    for (const Translation& t : table)
        if (key == t.key && *t.language == '\0') return t.text;
    return nullptr;
}

// Rows of any key count, so one translated text is enough.
bool ChoosesTranslation(std::span<const Translation> table, const std::vector<std::string>& languages) {
    return std::ranges::any_of(languages, [&](const std::string& language) {
        return std::ranges::any_of(table, [&](const Translation& t) {
            return *t.language != '\0' && win::SameText(language, t.language);
        });
    });
}

}  // namespace launcher
