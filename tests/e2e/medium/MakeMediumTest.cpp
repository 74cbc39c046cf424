// scripts/make-medium on bad and unusual input: each refusal has its message and a non-zero exit and
// leaves no image; a missing installer is only a warning, and installers are found ignoring case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Commands.h"
#include "common/Process.h"

namespace mediumtest {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a copy of the sample medium and a free place for the image.
struct Scratch {
    // Must stay the first member: the initialisers of media and image call dir.Path(), and members
    // are initialised in the order they are declared.
    e2e::TempDir dir{"make-medium"};
    std::string media = dir.Path() + "/media";
    std::string image = dir.Path() + "/out.iso";

    // The tests rename, delete and chmod below media, so they work on a recursive copy and leave
    // SAMPLE_MEDIUM as it was.
    Scratch() { fs::copy(SAMPLE_MEDIUM, media, fs::copy_options::recursive); }
    // Writes one byte and no newline, truncating what was there. Tests use the size 1 as the mark
    // of a file that make-medium has left alone.
    void Touch(const std::string& path) const { std::ofstream(path) << "x"; }
};

// One row of the table below. The function runs inside the test body on that test's own Scratch,
// not when the table is built.
struct Refusal {
    const char* name;
    std::function<std::vector<std::string>(Scratch&)> arguments;  // may prepare the scratch too
    // The exact exit status: 2 in the rows whose command line is malformed, 1 where it parses but
    // a value, a folder or a file is refused.
    int code;
    // Searched for as a substring of the output, so rows leave out the scratch folder's path,
    // which the table cannot know.
    const char* message;
};

// Only bash and dirname on PATH: what the script needs before it looks for xorriso.
void PathWithoutXorriso(const std::string& bin) {
    // The folder is meant to replace PATH, not to extend it. create_symlink does not check its
    // target, so bash and dirname have to exist at these two absolute places.
    fs::create_directory(bin);
    fs::create_symlink("/bin/bash", bin + "/bash");
    fs::create_symlink("/usr/bin/dirname", bin + "/dirname");
}

// A file of that name at the top of the medium's folder.
std::function<std::vector<std::string>(Scratch&)> FileAtTheTop(const char* name) {
    // The name is captured by value because the lambda runs long after this function has returned.
    // The pointer itself must stay valid too, which the string literals in the table ensure.
    return [name](Scratch& s) {
        s.Touch(s.media + "/" + name);
        return std::vector<std::string>{s.media, s.image};
    };
}

// A row breaks one thing and keeps the rest good, so that its message can come from that fault
// alone. The lambdas name std::vector<std::string> in their return because a bare braced list
// gives no type to deduce.
const Refusal kRefusals[] = {
    {"no_arguments", [](Scratch&) { return std::vector<std::string>{}; }, 2, "usage: scripts/make-medium"},
    {"one_argument", [](Scratch& s) { return std::vector<std::string>{s.media}; }, 2,
     "usage: scripts/make-medium"},
    {"unknown_option",
     [](Scratch& s) {
         // Both folder and image are given, so the refusal is about the option and not about
         // missing arguments.
         return std::vector<std::string>{s.media, s.image, "--fast"};
     },
     2, "unknown option --fast"},
    {"label_without_value",
     [](Scratch& s) {
         return std::vector<std::string>{s.media, s.image, "--label"};
     },
     2, "usage: scripts/make-medium"},
    {"missing_folder",
     [](Scratch& s) {
         return std::vector<std::string>{s.dir.Path() + "/none", s.image};
     },
     1, "no such folder: "},
    {"folder_is_a_file",
     [](Scratch& s) {
         s.Touch(s.dir.Path() + "/file");
         return std::vector<std::string>{s.dir.Path() + "/file", s.image};
     },
     1, "no such folder: "},
    {"output_exists",
     [](Scratch& s) {
         s.Touch(s.image);
         return std::vector<std::string>{s.media, s.image};
     },
     1, "out.iso exists (--force replaces it)"},
    {"output_is_a_folder",
     [](Scratch& s) {
         // With --force on purpose: it replaces a file but not a folder.
         fs::create_directory(s.image);
         return std::vector<std::string>{s.media, s.image, "--force"};
     },
     1, "out.iso is a folder"},
    {"output_folder_missing",
     [](Scratch& s) {
         return std::vector<std::string>{s.media, s.dir.Path() + "/no/out.iso"};
     },
     1, "no such folder for the image: "},
    {"output_inside_the_medium",
     [](Scratch& s) {
         return std::vector<std::string>{s.media, s.media + "/medium.iso"};
     },
     1, "cannot be written inside the folder it is made of"},
    {"label_too_long",
     [](Scratch& s) {
         // 33 characters, one more than the limit of 32.
         return std::vector<std::string>{s.media, s.image, "--label", std::string(33, 'L')};
     },
     1, "the volume label must have 1 to 32 printable ASCII characters"},
    {"empty_label",
     [](Scratch& s) {
         // An empty string is still a value, so this gets the label's own message and code 1,
         // where --label as the last word gets the usage and code 2.
         return std::vector<std::string>{s.media, s.image, "--label", ""};
     },
     1, "the volume label must have 1 to 32 printable ASCII characters"},
    {"launcher_already_in_the_folder",
     [](Scratch& s) {
         s.Touch(s.media + "/setup");
         return std::vector<std::string>{s.media, s.image};
     },
     1, "/setup would be replaced by the launcher's own"},
    {"launcher_file_as_a_dangling_link",
     [](Scratch& s) {
         // The link's target does not exist, so a check that follows links would find nothing here
         // although the name is taken.
         fs::create_symlink(s.dir.Path() + "/nowhere", s.media + "/autorun.sh");
         return std::vector<std::string>{s.media, s.image};
     },
     1, "/autorun.sh would be replaced by the launcher's own"},
    {"launcher_file_as_a_link_to_a_folder",
     [](Scratch& s) {
         // The counterpart of the dangling link: this one resolves, but to a folder, so a check
         // for regular files alone would miss it.
         fs::create_directory_symlink(s.media + "/adobe", s.media + "/FONT-LICENSE.txt");
         return std::vector<std::string>{s.media, s.image};
     },
     1, "/FONT-LICENSE.txt would be replaced by the launcher's own"},
    {"installers_do_not_match_the_launcher",
     [](Scratch& s) {
         // The same gap is merely a warning once --allow-mismatch is given, as
         // MissingInstallerIsAWarningNamingItWhenAMismatchIsAllowed shows.
         fs::remove_all(s.media + "/adobe");
         return std::vector<std::string>{s.media, s.image};
     },
     1, "do not match the launcher of "},
    {"installer_not_executable_and_no_script",
     [](Scratch& s) {
         // The text does not begin with "#!", so there is no interpreter to start it through. With
         // the execute bits gone as well, the script refuses it, where a real script gets a
         // warning.
         std::ofstream(s.media + "/adobe/setup.exe") << "read me\n";
         fs::permissions(s.media + "/adobe/setup.exe", fs::perms::owner_read | fs::perms::owner_write);
         return std::vector<std::string>{s.media, s.image};
     },
     1, "/adobe/setup.exe is not executable (chmod +x it)"},
    {"preview_is_the_image",
     [](Scratch& s) {
         return std::vector<std::string>{"--config", SETUP_LAUNCHER_INI, "--preview", s.image, s.media,
                                         s.image};
     },
     1, "the preview and the image are the same file"},
    {"preview_inside_the_medium",
     [](Scratch& s) {
         return std::vector<std::string>{
             "--config", SETUP_LAUNCHER_INI, "--preview", s.media + "/p.png", s.media, s.image};
     },
     1, "the preview would land on the image"},
    {"desktop_autorun_file", FileAtTheTop(".autorun"), 1,
     "/.autorun would be taken for the launcher's .autorun by desktops"},
    {"desktop_autorun_program", FileAtTheTop("autorun"), 1,
     "/autorun would be taken for the launcher's autorun by desktops"},
    {"autorun_script_in_capitals", FileAtTheTop("AUTORUN.SH"), 1,
     "/AUTORUN.SH would be taken for the launcher's autorun.sh by desktops"},
    {"launcher_name_in_another_case",
     [](Scratch& s) {
         // Differs from the launcher's setup in case alone, and is a folder: the clash is one of
         // names, whatever kind of entry bears them.
         fs::create_directory(s.media + "/Setup");
         return std::vector<std::string>{s.media, s.image};
     },
     1, "/Setup would be taken for the launcher's setup by desktops and case-blind readers"},
    {"build_tree_without_launcher",
     [](Scratch& s) {
         return std::vector<std::string>{s.media, s.image, "--build", s.dir.Path()};
     },
     1, "no built launcher in "},
};

class MakeMediumRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(MakeMediumRefusalTest, SaysWhyAndMakesNoImage) {
    Scratch scratch;
    const Refusal& refusal = GetParam();
    // Has to run before the two snapshots below. It may create files itself, as output_exists does
    // with the image, and those must count as present beforehand.
    const std::vector<std::string> arguments = refusal.arguments(scratch);
    const bool imageExisted = fs::exists(scratch.image);
    const std::vector<std::string> entriesBefore = scratch.dir.Entries();
    const Result result = MakeMedium(arguments);
    EXPECT_EQ(result.code, refusal.code) << result.output;
    EXPECT_NE(result.output.find(refusal.message), std::string::npos) << result.output;
    // Nothing is written: no image, no partial one, and an existing file is left as it was.
    EXPECT_EQ(fs::exists(scratch.image), imageExisted);
    // Among the rows, output_exists is the one that puts a regular file here: the single byte from
    // Touch, so a size of 1 means it was not overwritten. For output_is_a_folder the test is false
    // and the size is not asked for.
    if (fs::is_regular_file(scratch.image)) {
        EXPECT_EQ(fs::file_size(scratch.image), 1u);
    }
    EXPECT_FALSE(fs::exists(scratch.image + ".partial"));
    // Compares the whole list of names, which also catches a temporary file called something other
    // than .partial.
    EXPECT_EQ(scratch.dir.Entries(), entriesBefore) << "left behind beside the image";
}

// The row's name becomes the end of the test's name, as in SaysWhyAndMakesNoImage/empty_label.
// GoogleTest wants these unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BadInput, MakeMediumRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MakeMedium, WithoutXorrisoSaysWhatToInstall) {
    Scratch scratch;
    const std::string bin = scratch.dir.Path() + "/bin";
    PathWithoutXorriso(bin);
    const Result result = MakeMedium({scratch.media, scratch.image}, [&] { setenv("PATH", bin.c_str(), 1); });
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_NE(result.output.find("xorriso is not installed (Debian package xorriso"), std::string::npos)
        << result.output;
}

TEST(MakeMedium, MissingInstallerIsAWarningNamingItWhenAMismatchIsAllowed) {
    Scratch scratch;
    // Two ways to be missing: here the whole folder goes, below just the file in it. Both must
    // give the same form of warning.
    fs::remove_all(scratch.media + "/adobe");
    fs::remove(scratch.media + "/Win32client/setup.exe");
    const Result result = MakeMedium({scratch.media, scratch.image, "--allow-mismatch"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("warning: no file adobe\\setup.exe in "), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("warning: no file Win32client\\setup.exe in "), std::string::npos)
        << result.output;
    // Stratalon50 still has its installer, so its name must not turn up in the output.
    EXPECT_EQ(result.output.find("Stratalon50"), std::string::npos) << result.output;
    EXPECT_NE(ImageToc(scratch.image).find("Rock_Ridge"), std::string::npos);
}

TEST(MakeMedium, InstallersAreFoundIgnoringCase) {
    Scratch scratch;
    fs::rename(scratch.media + "/Stratalon50", scratch.media + "/STRATALON50");
    // The folder already has its new name at this point, so this rename must come second and go
    // through STRATALON50.
    fs::rename(scratch.media + "/STRATALON50/setup.exe", scratch.media + "/STRATALON50/SETUP.EXE");
    const Result result = MakeMedium({scratch.media, scratch.image});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(WarningsBeyondWindowsPrograms(result.output), "");
    // The image keeps the spelling found on disk; ignoring case applies to the search, not to the
    // names written.
    EXPECT_NE(ImageListing(scratch.image).find("'/STRATALON50/SETUP.EXE'"), std::string::npos);
}

// A file of the user's that happens to bear the name of a partial image is none of ours.
TEST(MakeMedium, LeavesAnExistingPartialFileAlone) {
    Scratch scratch;
    scratch.Touch(scratch.image + ".partial");
    const Result result = MakeMedium({scratch.media, scratch.image});
    EXPECT_EQ(result.code, 0) << result.output;
    ASSERT_TRUE(fs::is_regular_file(scratch.image + ".partial"));
    EXPECT_EQ(fs::file_size(scratch.image + ".partial"), 1u);
    std::vector<std::string> entries = scratch.dir.Entries();
    std::sort(entries.begin(), entries.end());
    // Beside the medium and the file made above, the run adds just the image and SHA256SUMS. The
    // list is sorted by byte value, which puts capitals before small letters.
    EXPECT_EQ(entries, (std::vector<std::string>{"SHA256SUMS", "media", "out.iso", "out.iso.partial"}));
}

// The lines of the image's listing for these paths, from the mode to the owner and group.
std::map<std::string, std::string> ModesOnTheImage(const std::string& image,
                                                   const std::vector<std::string>& paths) {
    // A path that the listing lacks gets no entry, so comparing with an expected map fails instead
    // of passing unnoticed.
    std::map<std::string, std::string> modes;
    std::istringstream lines(ImageListing(image));
    for (std::string line; std::getline(lines, line);)
        for (const auto& path : paths)
            if (line.ends_with("'" + path + "'")) {
                // The match includes both quotes, so /Stratalon50 does not pick up the line of
                // /Stratalon50/setup.exe. A line starting "-r-xr-xr-x 1 0 0" becomes "-r-xr-xr-x 0
                // 0": the link count is read just to step over it.
                std::istringstream fields(line);
                std::string mode, links, owner, group;
                fields >> mode >> links >> owner >> group;
                modes[path] = mode + " " + owner + " " + group;
            }
    return modes;
}

// Made from a folder created under umask 077 and owned by whoever made it: the image still works for
// every user on a mount without uid=.
TEST(MakeMedium, OwnerOnlyModesBecomeModesEveryUserCanUse) {
    Scratch scratch;
    std::ofstream(scratch.media + "/readme.txt") << "read me";
    for (const auto& entry : fs::recursive_directory_iterator(scratch.media)) {
        // Folders keep the owner's execute bit, without which an ordinary user could not descend
        // into them, neither this loop nor the script.
        const bool executable = entry.is_directory() || entry.path().extension() == ".exe";
        fs::permissions(entry.path(),
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    const Result result = MakeMedium({scratch.media, scratch.image});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(WarningsBeyondWindowsPrograms(result.output), "");
    // Owner-only 0700 is expected as 0555 and 0600 as 0444: the write bits go, read and execute
    // reach everybody, and owner and group become 0.
    const std::map<std::string, std::string> expected = {
        {"/Stratalon50", "dr-xr-xr-x 0 0"},
        {"/Stratalon50/setup.exe", "-r-xr-xr-x 0 0"},
        {"/readme.txt", "-r--r--r-- 0 0"},
    };
    std::vector<std::string> paths;
    for (const auto& [path, mode] : expected) paths.push_back(path);
    EXPECT_EQ(ModesOnTheImage(scratch.image, paths), expected);
}

// A script the launcher starts through its interpreter; nothing else will start it.
TEST(MakeMedium, ScriptWithoutExecuteBitIsAWarning) {
    Scratch scratch;
    // The new spelling shows that the warning names the file as it is on disk. The content stays
    // as in the sample, unlike in installer_not_executable_and_no_script, so this is accepted with
    // code 0.
    fs::rename(scratch.media + "/adobe/setup.exe", scratch.media + "/adobe/Setup.exe");
    fs::permissions(scratch.media + "/adobe/Setup.exe", fs::perms::owner_read | fs::perms::owner_write);
    const Result result = MakeMedium({scratch.media, scratch.image});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find(
                  "warning: " + scratch.media +
                  "/adobe/Setup.exe is not executable: the launcher starts it through its interpreter"),
              std::string::npos)
        << result.output;
    // 0600 turns into 0444: the script warns of the missing execute bits but does not add them.
    EXPECT_EQ(ModesOnTheImage(scratch.image, {"/adobe/Setup.exe"}),
              (std::map<std::string, std::string>{{"/adobe/Setup.exe", "-r--r--r-- 0 0"}}));
}

TEST(MakeMedium, ForceReplacesTheImageAndLabelIsKept) {
    Scratch scratch;
    // Without --force this file would bring the refusal of output_exists.
    scratch.Touch(scratch.image);
    const Result result = MakeMedium({scratch.media, scratch.image, "--force", "--label", "STRATALON_50"});
    EXPECT_EQ(result.code, 0) << result.output;
    // Finding a volume id also proves the replacement, since the one-byte file had none.
    EXPECT_NE(ImageToc(scratch.image).find("Volume id    : 'STRATALON_50'"), std::string::npos);
}

}  // namespace
}  // namespace mediumtest
