// Completing the desktop's startup sequence (see X11StartupNotification.h).
#include "win/backend/x11/X11StartupNotification.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace win::backend::x11 {
namespace {

constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";
constexpr std::size_t kBytesPerMessage = 20;  // the data of one format-8 client message

// A value as the protocol quotes it: in double quotes, with '"' and '\' escaped by a backslash.
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// An X message to the root: the text with its terminating NUL, 20 bytes per client message, the
// first of type _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, all naming the same window
// of ours so that receivers can join the pieces.
void Broadcast(const X11Context& cx, ::Window window, std::string_view text) {
    const Atom begin = XInternAtom(cx.display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(cx.display, "_NET_STARTUP_INFO", False);
    std::string message(text);
    message += '\0';
    for (std::size_t offset = 0; offset < message.size(); offset += kBytesPerMessage) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        const std::size_t length = std::min(kBytesPerMessage, message.size() - offset);
        std::memcpy(event.xclient.data.b, message.data() + offset, length);
        XSendEvent(cx.display, cx.root, False, PropertyChangeMask, &event);
    }
}

}  // namespace

void CompleteStartupNotification(const X11Context& cx, ::Window window) {
    const char* variable = std::getenv(kStartupIdVariable);
    if (variable == nullptr) return;
    const std::string id = variable;
    unsetenv(kStartupIdVariable);
    if (id.empty()) return;
    SetUtf8Property(cx, window, XInternAtom(cx.display, "_NET_STARTUP_ID", False), id);
    Broadcast(cx, window, "remove: ID=" + Quoted(id));
}

}  // namespace win::backend::x11
