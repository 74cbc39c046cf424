// formc: the form compiler. Turns the text form of a layout into the binary component stream that
// the program embeds, and dumps a stream back to text.
//   formc compile IN.txt OUT [--base DIR] [--depfile FILE]
//   formc dump IN [OUT.txt]
// Paths inside bitmap(...) and imagelist(...) start at --base (default: the directory of IN.txt).
// The depfile lists the text and every file it names, for the build's dependency tracking.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/FormStream.h"
#include "tools/files/BuildFiles.h"
#include "tools/formc/TextForm.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: formc compile IN.txt OUT [--base DIR] [--depfile FILE]\n"
    "       formc dump IN [OUT.txt]\n";

struct UsageError {};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CompileArgs {
    fs::path input, output;
    std::optional<fs::path> base, depfile;
};

CompileArgs ParseCompileArgs(const std::vector<std::string>& args) {
    CompileArgs parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool takesValue = args[i] == "--base" || args[i] == "--depfile";
        if (takesValue && i + 1 < args.size()) {
            std::optional<fs::path>& option = args[i] == "--base" ? parsed.base : parsed.depfile;
            option = args[++i];
        } else if (args[i].starts_with("--")) {
            throw UsageError{};
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) throw UsageError{};
    parsed.input = positional[0];
    parsed.output = positional[1];
    return parsed;
}

int Compile(const std::vector<std::string>& args) {
    const CompileArgs parsed = ParseCompileArgs(args);
    formc::ParseOptions options;
    options.sourceName = parsed.input.string();
    options.baseDir = parsed.base.value_or(parsed.input.parent_path());
    const formc::ParsedForm form = formc::ParseTextForm(ReadAll(parsed.input), options);
    const std::vector<std::uint8_t> stream = formats::WriteFormStream(form.root);
    buildfiles::WriteFile(parsed.output, {reinterpret_cast<const char*>(stream.data()), stream.size()});
    if (parsed.depfile)
        buildfiles::WriteDepfile(*parsed.depfile, parsed.output, parsed.input, form.filesRead);
    return 0;
}

int Dump(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) throw UsageError{};
    const std::string bytes = ReadAll(args[0]);
    const formats::FormObject root =
        formats::ReadFormStream({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const std::string text = formc::WriteTextForm(root);
    if (args.size() == 2)
        buildfiles::WriteFile(args[1], text);
    else
        std::cout << text;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc >= 2 ? argv[1] : "";
    try {
        if (command == "compile") return Compile(args);
        if (command == "dump") return Dump(args);
        throw UsageError{};
    } catch (const UsageError&) {
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "formc: %s\n", e.what());
        return 1;
    }
}
