// What launcherc reports about a description: errors, which refuse it, and warnings, each with the
// file and line it is about ("launcher.ini:12: unknown key 'Colour' in [Window]").
#pragma once
#include <string>
#include <vector>

namespace launcherc {

struct Where {
    std::string file;  // as the user named it
    int line = 0;
};

class Diagnostics {
public:
    void Error(const Where& where, const std::string& message) { errors_.push_back(Format(where, message)); }
    void Warning(const Where& where, const std::string& message) {
        warnings_.push_back(Format(where, "warning: " + message));
    }
    bool Refused() const { return !errors_.empty(); }
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    // A fault of no file's (a command line's) is the message alone.
    static std::string Format(const Where& where, const std::string& message) {
        if (where.file.empty()) return message;
        return where.file + ":" + std::to_string(where.line) + ": " + message;
    }
    std::vector<std::string> errors_, warnings_;
};

}  // namespace launcherc
