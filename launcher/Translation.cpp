// Choosing the desktop's language, the way gettext and the desktop-entry files do.
#include "launcher/Translation.h"

#include <algorithm>

#include "win/Text.h"

namespace launcher {
namespace {

const char* FirstSet(const Environment& getenv, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const char* value = getenv(name); value && *value) return value;
    return nullptr;
}

bool IsPlainLocale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// lang_COUNTRY.CODESET@MODIFIER as the names to look for, most particular first.
void AddVariants(std::string_view locale, std::vector<std::string>& out) {
    const auto at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at);
    std::string_view name = locale.substr(0, at);
    name = name.substr(0, name.find('.'));
    const std::string_view language = name.substr(0, name.find('_'));
    std::vector<std::string> variants;
    if (!modifier.empty()) variants.push_back(std::string(name) + std::string(modifier));
    variants.emplace_back(name);
    if (!modifier.empty() && language != name) variants.push_back(std::string(language) + std::string(modifier));
    if (language != name) variants.emplace_back(language);
    for (std::string& v : variants)
        if (!v.empty() && std::ranges::find(out, v) == out.end()) out.push_back(std::move(v));
}

}  // namespace

std::vector<std::string> DesktopLanguages(const Environment& getenv) {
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
    for (const std::string& language : languages)
        for (const Translation& t : table)
            if (key == t.key && win::SameText(language, t.language)) return t.text;
    for (const Translation& t : table)
        if (key == t.key && *t.language == '\0') return t.text;
    return nullptr;
}

}  // namespace launcher
