// The desktop's language as gettext reads it from the environment, and a text's translation found
// for it, with the plain key's text where no language has one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "launcher/Translation.h"

namespace {

using launcher::DesktopLanguages;
using launcher::Translation;

// The expected languages are compared as a whole vector, so their order, most preferred first,
// counts as much as their presence.
struct LanguageCase {
    const char* what;
    std::map<std::string, std::string> environment;
    std::vector<std::string> languages;
};

// The codeset is dropped, and the modifier outlasts the territory: de_DE.UTF-8@euro gives
// de_DE@euro, de_DE, de@euro, de. In the LANGUAGE list pt_BR expands to pt_BR and pt before ja,
// the empty item between the colons adds nothing, and LANG's own de_DE is not appended.
const LanguageCase kLanguageCases[] = {
    {"nothing set", {}, {}},
    {"LANG", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
    {"codeset and modifier", {{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE@euro", "de_DE", "de@euro", "de"}},
    {"language alone", {{"LANG", "ja"}}, {"ja"}},
    {"LC_MESSAGES before LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR", "fr"}},
    {"LC_ALL before both",
     {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ru_RU.UTF-8"}},
     {"ru_RU", "ru"}},
    {"an empty variable is unset", {{"LC_ALL", ""}, {"LANG", "de_DE"}}, {"de_DE", "de"}},
    {"LANGUAGE is a list",
     {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:ja::de"}},
     {"pt_BR", "pt", "ja", "de"}},
    {"LANGUAGE is ignored in the C locale", {{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
    {"and in C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
    {"and in POSIX", {{"LC_MESSAGES", "POSIX"}, {"LANG", "de_DE"}, {"LANGUAGE", "de"}}, {}},
    {"and with no locale at all", {{"LANGUAGE", "de"}}, {}},
    {"LC_ALL=C over a German LANG", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, {}},
};

// At namespace scope because Lookup is passed as a plain function pointer and can carry no state
// of its own.
const LanguageCase* current = nullptr;  // the case the environment below reads

// Like getenv, gives nullptr for a name the case leaves out but a pointer to "" for one set empty,
// so both forms of unset are exercised. The pointer belongs to the case's map and outlives the
// call.
const char* Lookup(const char* name) {
    const auto found = current->environment.find(name);
    return found == current->environment.end() ? nullptr : found->second.c_str();
}

TEST(DesktopLanguages, AreReadAsGettextReadsThem) {
    for (const LanguageCase& c : kLanguageCases) {
        // Must come before DesktopLanguages runs, since Lookup dereferences it unchecked.
        current = &c;
        EXPECT_EQ(DesktopLanguages(&Lookup), c.languages) << c.what;
    }
}

// An empty language marks the plain key's text. Caption1 has no such row, so a miss there yields
// nullptr, while NotFound falls back to "missing here".
constexpr Translation kTexts[] = {
    {"de", "Caption1", "Installieren"},
    {"de_AT", "Caption1", "Installiern"},
    {"sr@latin", "Caption1", "Instaliraj"},
    {"", "NotFound", "missing here"},
    {"de", "NotFound", "fehlt"},
};

TEST(Translate, TakesTheFirstLanguageThatHasTheKeyElseThePlainOne) {
    const struct {
        std::vector<std::string> languages;
        const char* key;
        const char* text;  // nullptr: the layout's own
    } cases[] = {
        {{"de_DE", "de"}, "Caption1", "Installieren"},
        {{"de_AT", "de"}, "Caption1", "Installiern"},
        {{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}, "Caption1", "Instaliraj"},
        {{"fr_FR", "fr", "de"}, "Caption1", "Installieren"},
        {{"fr_FR", "fr"}, "Caption1", nullptr},
        {{}, "Caption1", nullptr},
        {{"de"}, "Caption2", nullptr},
        {{"fr"}, "NotFound", "missing here"},
        {{"de"}, "NotFound", "fehlt"},
    };
    for (const auto& c : cases) {
        // EXPECT_STREQ compares contents and takes two null pointers as equal, so the nullptr rows
        // need no branch.
        const char* text = launcher::Translate(kTexts, c.languages, c.key);
        EXPECT_STREQ(text, c.text) << c.key << " for " << (c.languages.empty() ? "" : c.languages.front());
    }
}

// Only a language the table names changes a text: the build's first frame holds for every other.
TEST(ChoosesTranslation, WhenALanguageOfTheDesktopHasTextsInTheTable) {
    // The plain row does not count as a language, so fr chooses nothing. DE matches de whatever
    // the case, but sr does not match sr@latin.
    const struct {
        std::vector<std::string> languages;
        bool chooses;
    } cases[] = {
        {{}, false},    {{"fr_FR", "fr"}, false},   {{"de_DE", "de"}, true},
        {{"DE"}, true}, {{"fr", "sr@latin"}, true}, {{"sr"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher::ChoosesTranslation(kTexts, c.languages), c.chooses)
            << (c.languages.empty() ? "none" : c.languages.front());
}

}  // namespace
