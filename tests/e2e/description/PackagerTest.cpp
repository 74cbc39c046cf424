// The packager's path as an ordinary account takes it (uid 65534 through setpriv, with a temporary
// folder of its own): make-medium --config on examples/acme gives a hybrid image that carries its
// MD5, is listed in SHA256SUMS, and is byte for byte the image root makes from the same inputs.
//
// The source tree here is root's, so root makes the description's tree first (the sysroots and
// the portable launchers too) and the account is given that tree and the portable builds' lock;
// it then rebuilds nothing. A clone of its own would let the account do all of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "DescriptionSupport.h"

namespace descriptiontest {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kEpoch = "1700000000";

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The description's tree, as make-medium names it when it builds it.
std::string TreeOf(const std::string& output) {
    std::smatch match;
    static const std::regex building("building the launcher for .* in (/[^\n]+)\n");
    return std::regex_search(output, match, building) ? match[1].str() : std::string();
}

void GiveToNobody(const fs::path& path) {
    ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
}

std::vector<std::string> MakeAcme(const std::string& out) {
    return {"--config", (kAcme / "acme.ini").string(), (kAcme / "media").string(), out};
}

TEST(PackagerPath, AnOrdinaryAccountMakesTheAcmeMediumThatRootMakes) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to another account needs root";
    e2e::TempDir rootDir{"packager-root"}, ownDir{"packager-own"};
    auto environment = [](const std::string& home) {
        return [home] {
            setenv("SOURCE_DATE_EPOCH", kEpoch, 1);
            setenv("CMAKE_BUILD_PARALLEL_LEVEL", "4", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("TMPDIR", home.c_str(), 1);
        };
    };
    const mediumtest::Result byRoot =
        mediumtest::MakeMedium(MakeAcme(rootDir.Path() + "/acme.iso"), environment(rootDir.Path()));
    ASSERT_EQ(byRoot.code, 0) << byRoot.output;
    const std::string tree = TreeOf(byRoot.output);
    ASSERT_FALSE(tree.empty()) << byRoot.output;
    for (const char* part : {"", ".lock", ".log"}) GiveToNobody(tree + part);
    // The portable builds of every description and the native tools they share take turns through
    // locks in the source tree's build-portable/, which the account must be able to open.
    for (const char* lock : {"build-portable/.lock", "build-portable/host.lock"})
        GiveToNobody(fs::path(SETUP_SOURCE_DIR) / lock);
    GiveToNobody(ownDir.Path());

    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> command = asNobody;
    command.push_back(MAKE_MEDIUM);
    for (const std::string& argument : std::vector<std::string>{"--build", SETUP_BINARY_DIR})
        command.push_back(argument);
    for (const std::string& argument : MakeAcme(ownDir.Path() + "/acme.iso")) command.push_back(argument);
    const mediumtest::Result own = mediumtest::RunCommand(command, environment(ownDir.Path()));
    ASSERT_EQ(own.code, 0) << own.output;

    const std::string image = ownDir.Path() + "/acme.iso";
    ASSERT_TRUE(fs::is_regular_file(image));
    struct stat st;
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_TRUE(Bytes(image) == Bytes(rootDir.Path() + "/acme.iso"))
        << "the account's image differs from root's";
    EXPECT_EQ(Bytes(image).substr(510, 2), "\x55\xAA") << "no MBR";
    const mediumtest::Result md5 =
        mediumtest::RunCommand({XORRISO, "-md5", "on", "-indev", image, "-check_md5", "FAILURE", "--"});
    EXPECT_EQ(md5.code, 0) << md5.output;
    std::vector<std::string> sums = asNobody;
    for (const char* argument : {"sha256sum", "--check", "--strict", "SHA256SUMS"}) sums.push_back(argument);
    const mediumtest::Result check = mediumtest::RunCommand(
        sums, [&] { [[maybe_unused]] const int ignored = chdir(ownDir.Path().c_str()); });
    EXPECT_EQ(check.output, "acme.iso: OK\n");
    EXPECT_TRUE(fs::is_regular_file(ownDir.Path() + "/acme.png"));
}

}  // namespace
}  // namespace descriptiontest
