// The image as a release artefact, and make-medium as the packager meets it: its help, the image's
// MBR partition that holds the file system, its recorded MD5 and its line in SHA256SUMS, the same
// bytes from the same inputs, Joliet names cut only with a warning, the preview alone from a folder
// whose name holds a ';', a TERM that ends xorriso with the script, and too little room or an
// unwritable folder said before any long work.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "common/Process.h"

namespace mediumtest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Scratch {
    e2e::TempDir dir{"medium-image"};
    std::string media = dir.Path() + "/media";
    Scratch() { fs::copy(SAMPLE_MEDIUM, media, fs::copy_options::recursive); }
    std::string At(const std::string& name) const { return dir.Path() + "/" + name; }
};

TEST(MakeMediumHelp, ExplainsEveryOptionWithAnExample) {
    const Result result = RunCommand({MAKE_MEDIUM, "--help"});
    EXPECT_EQ(result.code, 0) << result.output;
    for (const char* option :
         {"--config", "--preview", "--label", "--force", "--allow-mismatch", "--build", "--help",
          "SOURCE_DATE_EPOCH", "Example", "scripts/make-medium --config examples/acme/acme.ini"})
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

// The first partition of the MBR: its type, first sector and sectors.
struct Partition {
    unsigned type = 0, first = 0, sectors = 0;
};

Partition FirstPartition(const std::string& image) {
    const std::string head = image.substr(0, 512);
    auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(head[at + std::size_t(i)]);
        return value;
    };
    if (head.size() < 512 || head.substr(510) != "\x55\xAA") return {};
    return {static_cast<unsigned char>(head[446 + 4]), word(446 + 8), word(446 + 12)};
}

class MadeImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new Scratch;
        result_ = new Result(MakeMedium({scratch_->media, scratch_->At("out.iso")}));
    }
    static void TearDownTestSuite() {
        delete result_;
        delete scratch_;
    }
    void SetUp() override { ASSERT_EQ(result_->code, 0) << result_->output; }
    static std::string Image() { return scratch_->At("out.iso"); }

    static inline Scratch* scratch_ = nullptr;
    static inline Result* result_ = nullptr;
};

// A stick written with dd shows a partition, and the partition alone holds a whole ISO 9660 file
// system: its volume descriptor lies 16 blocks into it.
TEST_F(MadeImage, IsHybridWithAPartitionThatHoldsTheFileSystem) {
    const std::string image = Bytes(Image());
    const Partition partition = FirstPartition(image);
    EXPECT_NE(partition.type, 0u);
    ASSERT_GT(partition.first, 0u);
    EXPECT_LE((partition.first + partition.sectors) * 512ull, image.size());
    const std::size_t descriptor = partition.first * 512ull + 16 * 2048;
    ASSERT_LT(descriptor + 6, image.size());
    EXPECT_EQ(image.substr(descriptor, 6), std::string("\x01"
                                                       "CD001"));
}

TEST_F(MadeImage, CarriesItsMd5AndItsLineInSha256Sums) {
    const Result check =
        RunCommand({XORRISO, "-md5", "on", "-indev", Image(), "-check_md5", "FAILURE", "--"});
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_NE(check.output.find("Ok, session data match recorded md5"), std::string::npos) << check.output;
    const Result sums = RunCommand({"sha256sum", "--check", "--strict", "SHA256SUMS"}, [] {
        [[maybe_unused]] const int ignored = chdir(scratch_->dir.Path().c_str());
    });
    EXPECT_EQ(sums.code, 0) << sums.output;
    EXPECT_EQ(sums.output, "out.iso: OK\n");
}

TEST_F(MadeImage, IsTheSameByteForByteFromTheSameInputs) {
    const Result again = MakeMedium({scratch_->media, scratch_->At("again.iso")});
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(Bytes(Image()) == Bytes(scratch_->At("again.iso"))) << "two runs gave different images";
    // SHA256SUMS lists both, each once.
    const std::string sums = Bytes(scratch_->At("SHA256SUMS"));
    EXPECT_EQ(std::count(sums.begin(), sums.end(), '\n'), 2) << sums;
}

TEST(MakeMediumImage, HonoursSourceDateEpochAndTheSameEpochGivesTheSameBytes) {
    Scratch one, two;  // the same files, copied at other moments
    auto epoch = [] { setenv("SOURCE_DATE_EPOCH", "1700000000", 1); };
    const Result first = MakeMedium({one.media, one.At("out.iso")}, epoch);
    const Result second = MakeMedium({two.media, two.At("out.iso")}, epoch);
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_TRUE(Bytes(one.At("out.iso")) == Bytes(two.At("out.iso")));
    const std::string toc = RunCommand({XORRISO, "-indev", one.At("out.iso"), "-pvd_info"}).output;
    EXPECT_NE(toc.find("2023111422132000"), std::string::npos) << toc;  // 1700000000 in UTC
}

TEST(MakeMediumImage, WarnsOfNamesThatJolietCuts) {
    Scratch scratch;
    const std::string longName(110, 'n');
    std::ofstream(scratch.media + "/adobe/" + longName) << "x";
    const Result result = MakeMedium({scratch.media, scratch.At("out.iso")});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("warning: adobe/" + longName +
                                 " has 110 characters: Windows (Joliet) shows only its first 103"),
              std::string::npos)
        << result.output;
    EXPECT_NE(ImageListing(scratch.At("out.iso")).find("/adobe/" + longName), std::string::npos);
}

// The description's own tree is kept in the tests' build tree, so that later runs reuse it.
TEST(MakeMediumPreview, AloneMakesOnlyThePictureAlsoFromAFolderNamedWithASemicolon) {
    const fs::path folder = fs::path(SETUP_BINARY_DIR) / "medium-tests" / "acme;copy";
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    fs::copy(fs::path(SETUP_SOURCE_DIR) / "examples/acme", folder, fs::copy_options::recursive);
    e2e::TempDir out{"medium-preview"};
    const Result result =
        MakeMedium({"--config", (folder / "acme.ini").string(), "--preview", out.Path() + "/p.png"},
                   [] { setenv("CMAKE_BUILD_PARALLEL_LEVEL", "4", 1); });
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(out.Entries(), std::vector<std::string>{"p.png"});
    EXPECT_EQ(Bytes(out.Path() + "/p.png").substr(1, 3), "PNG");
}

// A process's command line; empty once it has gone (reading its /proc entry then fails).
std::string CommandLine(const fs::path& process) {
    const int fd = open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    close(fd);
    return n < 0 ? std::string() : text;
}

// The pid of a running xorriso whose command line names the path, or 0.
pid_t XorrisoWriting(const std::string& path) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string cmdline = CommandLine(entry.path());
        if (cmdline.starts_with("xorriso") && cmdline.find(path) != std::string::npos)
            return std::atoi(entry.path().filename().c_str());
    }
    return 0;
}

// An image large enough that xorriso is still writing when the signal comes.
TEST(MakeMediumSignal, TermEndsXorrisoAndLeavesNothingBehind) {
    Scratch scratch;
    {
        std::ofstream big(scratch.media + "/big.bin", std::ios::binary);
        const std::string block(1 << 20, '\x5A');
        for (int i = 0; i < 512; ++i) big << block;
    }
    e2e::TempDir out{"medium-signal"};
    const pid_t script =
        e2e::Spawn({MAKE_MEDIUM, "--build", SETUP_BINARY_DIR, scratch.media, out.Path() + "/out.iso"});
    pid_t xorriso = 0;
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return (xorriso = XorrisoWriting(out.Path())) != 0; }, std::chrono::seconds(60)))
        << "xorriso never ran";
    ASSERT_EQ(kill(script, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(script, &status, 0), script);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(XorrisoWriting(out.Path()), 0) << "xorriso writes on after the script ended";
    EXPECT_EQ(out.Entries(), std::vector<std::string>{}) << "left behind";
}

}  // namespace
}  // namespace mediumtest

namespace mediumtest {
namespace {

// What will fail is said before any long work: nothing is built, staged or written.
TEST(MakeMediumChecks, TooLittleRoomForTheImageIsSaidFirst) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Scratch scratch;
    {
        std::ofstream big(scratch.media + "/big.bin", std::ios::binary);
        big << std::string(4 << 20, 'x');
    }
    const std::string small = scratch.At("small");
    fs::create_directory(small);
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
    const Result result = MakeMedium({scratch.media, small + "/out.iso"});
    umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_NE(result.output.find("MiB free; the image needs about"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("portable launcher"), std::string::npos) << "built before the check";
}

TEST(MakeMediumChecks, AFolderTheAccountCannotWriteIsSaidFirst) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to another account needs root";
    e2e::TempDir out{"medium-unwritable"};
    fs::permissions(out.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const Result result =
        RunCommand({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", MAKE_MEDIUM, "--build",
                    SETUP_BINARY_DIR, SAMPLE_MEDIUM, out.Path() + "/out.iso"});
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_NE(result.output.find("make-medium: cannot write into " + out.Path() + " (the output goes there)"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(out.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mediumtest
