// The whole packager's path as an ordinary account walks it, sharing nothing with root's builds:
// uid 65534 (setpriv, no groups, no capabilities, a HOME and TMPDIR it owns) clones this source tree
// and runs the README's one command, make-medium --config on examples/acme, which builds the native
// tools, makes the Debian 11 sysroots with apt-get download, builds the portable launchers and makes
// the image. The image is checked: an MBR partition that holds it, its MD5 inside, its SHA256SUMS
// line, a second run's image byte for byte the same. Its launcher, taken out of the image by the account,
// then runs on a private Xvfb: the first frame is the preview, a click starts an installer, Exit ends
// it with 0. The clone is of what is committed here.
//
// Without Debian's archive the sysroots cannot be made: the case is skipped with apt's reason when
// root cannot reach the archive either, and fails when only the account cannot.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "AcmeWindow.h"
#include "DescriptionSupport.h"

namespace descriptiontest {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kAccount = 65534;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// At most four jobs, fewer on a machine (or a CPU set) that has fewer cores.
std::string Jobs() {
    cpu_set_t set;
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::to_string(std::clamp(cores, 1, 4));
}

// The account: its own ids, no supplementary groups, no capabilities, nothing gained through exec.
std::vector<std::string> AsAccount(std::vector<std::string> argv) {
    const std::string id = std::to_string(kAccount);
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                               "--inh-caps=-all", "--bounding-set=-all", "--no-new-privs"});
    return argv;
}

// The account's environment: nothing of root's but the search path and the archive named for tests.
std::function<void()> AccountEnvironment(const std::string& home, const std::string& dir) {
    const char* mirror = getenv("SETUP_DEBIAN_MIRROR");
    return [home, dir, jobs = Jobs(), archive = std::string(mirror ? mirror : "")] {
        clearenv();
        setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
        for (const char* name : {"HOME", "TMPDIR"}) setenv(name, home.c_str(), 1);
        setenv("USER", "nobody", 1);
        setenv("LANG", "C.UTF-8", 1);
        for (const char* name : {"CMAKE_BUILD_PARALLEL_LEVEL", "SETUP_PORTABLE_JOBS", "SETUP_WINDOWS_JOBS"})
            setenv(name, jobs.c_str(), 1);
        if (!archive.empty()) setenv("SETUP_DEBIAN_MIRROR", archive.c_str(), 1);
        if (chdir(dir.c_str()) != 0) _exit(126);
    };
}

class Account {
public:
    Account() {
        EXPECT_EQ(chown(home_.Path().c_str(), kAccount, kAccount), 0);
        EXPECT_EQ(chmod(home_.Path().c_str(), 0700), 0);
    }
    const std::string& Home() const { return home_.Path(); }
    std::string Clone() const { return home_.Path() + "/clone"; }
    mediumtest::Result Run(const std::vector<std::string>& argv, const std::string& dir) const {
        return mediumtest::RunCommand(AsAccount(argv), AccountEnvironment(home_.Path(), dir));
    }
    mediumtest::Result InClone(const std::vector<std::string>& argv) const { return Run(argv, Clone()); }

private:
    e2e::TempDir home_{"packager-account"};
};

// What scripts/sysroot/make says when the archive's host cannot be reached at all.
constexpr const char* kArchiveUnreachable = "cannot reach Debian's archive";

std::string LineWith(const std::string& output, const std::string& words) {
    const auto at = output.find(words);
    if (at == std::string::npos) return {};
    const auto start = output.find_last_of('\n', at) + 1;  // 0 on the first line
    return output.substr(start, output.find('\n', at) - start);
}

// The first partition of the MBR: where it starts and how long it is, in 512-byte sectors.
struct Partition {
    int type = 0;
    std::uint32_t start = 0, sectors = 0;
};
Partition FirstPartition(const std::string& image) {
    auto word = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(image[at])) | std::uint32_t(std::uint8_t(image[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(image[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(image[at + 3])) << 24;
    };
    if (image.size() < 512 || image.substr(510, 2) != "\x55\xAA") return {};
    return {std::uint8_t(image[446 + 4]), word(446 + 8), word(446 + 12)};
}

// The launcher from the image, started by the account in the extracted medium, on the test's server.
void RunTheLauncherFromTheImage(const Account& account, const std::string& medium,
                                const pngtest::Picture& preview) {
    apptest::XServer server;
    const std::string output = account.Home() + "/launcher-output.txt";
    e2e::ChildProcess launcher(AsAccount({medium + "/setup"}), [&] {
        e2e::WriteStreamsTo(output, {STDOUT_FILENO, STDERR_FILENO});
        AccountEnvironment(account.Home(), medium)();
        setenv("DISPLAY", server.Name().c_str(), 1);
    });
    const Window window = apptest::AwaitWindow(server.Client(), kAcmeTitle);
    ASSERT_NE(window, 0u) << e2e::ReadText(output);
    const apptest::Point origin = apptest::ClientOrigin(server.Client(), window);
    EXPECT_EQ(PixelsDifferingFromPreview(server.Client(), origin, preview), 0)
        << "pixels differ from the preview";

    ClickAcmeRow(server.Client(), origin, 0);
    const std::string started = "Tools/setup started in " + medium + "\n";
    EXPECT_TRUE(apptest::WaitUntil([&] { return e2e::ReadText(output).find(started) != std::string::npos; }))
        << e2e::ReadText(output);
    ClickAcmeRow(server.Client(), origin, 2);
    EXPECT_EQ(launcher.WaitExit(15s), std::optional<int>(0)) << e2e::ReadText(output);
}

TEST(PackagerClone, AnOrdinaryAccountMakesTheAcmeMediumFromItsOwnClone) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to another account needs root";
    const fs::path source = SETUP_SOURCE_DIR;
    if (!fs::exists(source / ".git")) GTEST_SKIP() << source << " is not a git clone: nothing to clone";
    const Account account;

    // A bundle of what is committed, which the account clones: it reads nothing of root's tree.
    const std::string bundle = account.Home() + "/source.bundle";
    const mediumtest::Result bundled =
        mediumtest::RunCommand({"git", "-C", source, "bundle", "create", bundle, "HEAD"});
    ASSERT_EQ(bundled.code, 0) << bundled.output;
    ASSERT_EQ(chown(bundle.c_str(), kAccount, kAccount), 0);
    const mediumtest::Result cloned = account.Run(
        {"git", "-c", "advice.detachedHead=false", "clone", "-q", bundle, account.Clone()}, account.Home());
    ASSERT_EQ(cloned.code, 0) << cloned.output;

    const std::string image = account.Home() + "/acme.iso";
    const std::vector<std::string> makeMedium = {"scripts/make-medium", "--config", "examples/acme/acme.ini",
                                                 "examples/acme/media"};
    auto withOutput = [&](const std::string& out) {
        std::vector<std::string> command = makeMedium;
        command.push_back(out);
        return command;
    };
    const mediumtest::Result made = account.InClone(withOutput(image));
    if (made.code != 0 && made.output.find(kArchiveUnreachable) != std::string::npos) {
        const std::string reason = LineWith(made.output, kArchiveUnreachable);
        e2e::TempDir probe{"packager-archive"};
        const mediumtest::Result byRoot =
            mediumtest::RunCommand({source / "scripts/sysroot/make", "x86_64", probe.Path() + "/sysroot"});
        ASSERT_NE(byRoot.code, 0) << "root reaches Debian's archive, the account does not: " << reason;
        GTEST_SKIP() << "no network: " << reason;
    }
    ASSERT_EQ(made.code, 0) << made.output;
    EXPECT_EQ(made.output.find("warning"), std::string::npos) << made.output;
    for (const char* built :
         {"Made the Debian 11 sysroot for x86_64", "Made the Debian 11 sysroot for aarch64",
          "Built the portable launcher (x86_64", "Built the portable launcher (aarch64"})
        EXPECT_NE(made.output.find(built), std::string::npos) << built << "\n" << made.output;

    // The image as a release artefact.
    const std::string bytes = Bytes(image);
    const Partition partition = FirstPartition(bytes);
    EXPECT_NE(partition.type, 0) << "no MBR partition";
    EXPECT_EQ(partition.start, 16u * 2048 / 512) << "the partition does not start at the file system's copy";
    EXPECT_LE(std::uint64_t(partition.start + partition.sectors) * 512, bytes.size());
    EXPECT_GT(partition.sectors, 0u);
    const mediumtest::Result md5 =
        account.Run({XORRISO, "-md5", "on", "-indev", image, "-check_md5", "FAILURE", "--"}, account.Home());
    EXPECT_EQ(md5.code, 0) << md5.output;
    const mediumtest::Result sums =
        account.Run({"sha256sum", "--check", "--strict", "SHA256SUMS"}, account.Home());
    EXPECT_EQ(sums.output, "acme.iso: OK\n");
    const std::string again = account.Home() + "/again";
    ASSERT_EQ(account.Run({"mkdir", again}, account.Home()).code, 0);
    const mediumtest::Result remade = account.InClone(withOutput(again + "/acme.iso"));
    ASSERT_EQ(remade.code, 0) << remade.output;
    EXPECT_TRUE(Bytes(again + "/acme.iso") == bytes) << "a second run made another image";

    // The medium as a user's machine sees it: its files, then its launcher on a display.
    const std::string medium = account.Home() + "/medium";
    const mediumtest::Result extracted =
        account.Run({XORRISO, "-osirrox", "on", "-indev", image, "-extract", "/", medium}, account.Home());
    ASSERT_EQ(extracted.code, 0) << extracted.output;
    const std::optional<pngtest::Picture> preview = pngtest::ReadPng(account.Home() + "/acme.png");
    ASSERT_TRUE(preview.has_value()) << "no readable preview beside the image";
    RunTheLauncherFromTheImage(account, medium, *preview);
}

}  // namespace
}  // namespace descriptiontest
