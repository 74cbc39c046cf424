// The true floor for start-up: the launcher's first frame shown by a static program that speaks the
// X protocol itself, with no library between it and the socket. It waits once, for the connection's
// set-up reply; every request after that (the frame into a pixmap, the window with that pixmap as its
// background, its name, its fixed size, the map) goes out in one write, and the atoms for
// WM_DELETE_WINDOW are asked for after the map. What the picture floor costs more than this is what
// Xlib itself costs. Needs a local server without authorisation (Xvfb as the benchmarks start it)
// and a 24-bit TrueColor screen of 32 bits per pixel.
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/FirstFrame.h"

namespace {

constexpr std::uint16_t kWidth = 635;
constexpr std::uint16_t kHeight = 298;
constexpr std::uint32_t kBytesPerRow = kWidth * 4;

// Request codes and constants of the core protocol.
enum : std::uint8_t {
    kCreateWindow = 1,
    kMapWindow = 8,
    kInternAtom = 16,
    kChangeProperty = 18,
    kCreatePixmap = 53,
    kCreateGC = 55,
    kPutImage = 72
};
constexpr std::uint32_t kAtomString = 31, kAtomWmName = 39, kAtomWmNormalHints = 40, kAtomWmSizeHints = 41,
                        kAtomAtom = 4;

bool ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool WriteAll(int fd, std::vector<iovec> parts) {
    for (std::size_t first = 0; first < parts.size();) {
        ssize_t n =
            writev(fd, parts.data() + first, int(std::min<std::size_t>(parts.size() - first, IOV_MAX)));
        if (n <= 0) return false;
        for (; first < parts.size() && std::size_t(n) >= parts[first].iov_len; ++first)
            n -= ssize_t(parts[first].iov_len);
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + n;
            parts[first].iov_len -= std::size_t(n);
        }
    }
    return true;
}

bool WriteAll(int fd, std::vector<std::uint8_t>& data) { return WriteAll(fd, {{data.data(), data.size()}}); }

// ":N" or ":N.S" of DISPLAY, through the abstract socket Xvfb listens on, else the file one.
int Connect() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') return -1;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(std::atoi(display + 1));
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const socklen_t length =
            socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

struct Screen {
    std::uint32_t idBase = 0, root = 0;
    std::uint16_t width = 0, height = 0, maxRequestUnits = 0;
    std::uint8_t rootDepth = 0;
};

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return U16(b, at) | std::uint32_t(U16(b, at + 2)) << 16;
}

// The one round trip: the connection's set-up, little-endian, no authorisation.
bool SetUp(int fd, Screen& s) {
    std::vector<std::uint8_t> request{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t head[8];
    if (!WriteAll(fd, request) || !ReadAll(fd, head, sizeof head) || head[0] != 1) return false;
    std::vector<std::uint8_t> body(std::size_t(head[6] | head[7] << 8) * 4);
    if (!ReadAll(fd, body.data(), body.size())) return false;
    s.idBase = U32(body, 4);
    s.maxRequestUnits = U16(body, 18);
    const std::size_t vendor = U16(body, 16), formats = body[21];
    const std::size_t screen = 32 + ((vendor + 3) & ~std::size_t(3)) + 8 * formats;
    s.root = U32(body, screen);
    s.width = U16(body, screen + 20);
    s.height = U16(body, screen + 22);
    s.rootDepth = body[screen + 38];
    return true;
}

// The requests' own bytes, with the frame's rows spliced in where they go rather than copied.
struct Requests {
    std::vector<std::uint8_t> bytes;
    struct Splice {
        std::size_t at;
        const char* data;
        std::size_t size;
    };
    std::vector<Splice> splices;
    std::vector<iovec> Parts() {
        std::vector<iovec> parts;
        std::size_t from = 0;
        for (const Splice& s : splices) {
            parts.push_back({bytes.data() + from, s.at - from});
            parts.push_back({const_cast<char*>(s.data), s.size});
            from = s.at;
        }
        parts.push_back({bytes.data() + from, bytes.size() - from});
        return parts;
    }
    void Byte(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        Byte(std::uint8_t(v));
        Byte(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(std::uint16_t(v));
        U16(std::uint16_t(v >> 16));
    }
    void Head(std::uint8_t code, std::uint8_t data, std::size_t units) {
        Byte(code);
        Byte(data);
        U16(std::uint16_t(units));
    }
    void Pad() {
        while (bytes.size() % 4) Byte(0);
    }
    void Property(std::uint32_t window, std::uint32_t property, std::uint32_t type, std::uint8_t format,
                  const void* data, std::uint32_t count) {
        const std::size_t size = count * (format / 8);
        Head(kChangeProperty, 0, 6 + (size + 3) / 4);
        U32(window);
        U32(property);
        U32(type);
        Byte(format);
        Byte(0);
        Byte(0);
        Byte(0);
        U32(count);
        bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(data),
                     static_cast<const std::uint8_t*>(data) + size);
        Pad();
    }
};

void PutFrame(Requests& r, std::uint32_t pixmap, std::uint32_t gc, const Screen& s) {
    const std::uint32_t rowsPerRequest = (std::uint32_t(s.maxRequestUnits) * 4 - 24) / kBytesPerRow;
    for (std::uint32_t y = 0; y < kHeight; y += rowsPerRequest) {
        const std::uint32_t rows = std::min<std::uint32_t>(rowsPerRequest, kHeight - y);
        r.Head(kPutImage, 2 /* ZPixmap */, 6 + rows * kBytesPerRow / 4);
        r.U32(pixmap);
        r.U32(gc);
        r.U16(kWidth);
        r.U16(std::uint16_t(rows));
        r.U16(0);
        r.U16(std::uint16_t(y));
        r.Byte(0);
        r.Byte(24);
        r.U16(0);
        r.splices.push_back({r.bytes.size(), firstFrame + y * kBytesPerRow, rows * kBytesPerRow});
    }
}

void InternAtom(Requests& r, const char* name) {
    const std::size_t n = std::strlen(name);
    r.Head(kInternAtom, 0, 2 + (n + 3) / 4);
    r.U16(std::uint16_t(n));
    r.U16(0);
    r.bytes.insert(r.bytes.end(), name, name + n);
    r.Pad();
}

// Everything after the set-up: one write, the map last but for the atoms' questions.
Requests Window(const Screen& s, std::uint32_t window) {
    const std::uint32_t pixmap = s.idBase + 1, gc = s.idBase + 2;
    Requests r;
    r.Head(kCreatePixmap, 24, 4);
    r.U32(pixmap);
    r.U32(s.root);
    r.U16(kWidth);
    r.U16(kHeight);
    r.Head(kCreateGC, 0, 4);
    r.U32(gc);
    r.U32(pixmap);
    r.U32(0);
    PutFrame(r, pixmap, gc, s);
    r.Head(kCreateWindow, 0 /* CopyFromParent depth */, 10);
    r.U32(window);
    r.U32(s.root);
    r.U16(std::uint16_t((s.width - kWidth) / 2));
    r.U16(std::uint16_t((s.height - kHeight) / 2));
    r.U16(kWidth);
    r.U16(kHeight);
    r.U16(0);
    r.U16(1 /* InputOutput */);
    r.U32(0 /* CopyFromParent */);
    r.U32(0x1 | 0x800);  // CWBackPixmap | CWEventMask
    r.U32(pixmap);
    r.U32(0x20000 /* StructureNotify */);
    const char name[] = "raw_floor";
    r.Property(window, kAtomWmName, kAtomString, 8, name, sizeof name - 1);
    std::uint32_t hints[18] = {0x30 /* PMinSize | PMaxSize */};
    hints[5] = hints[7] = kWidth;
    hints[6] = hints[8] = kHeight;
    r.Property(window, kAtomWmNormalHints, kAtomWmSizeHints, 32, hints, 18);
    r.Head(kMapWindow, 0, 2);
    r.U32(window);
    InternAtom(r, "WM_PROTOCOLS");
    InternAtom(r, "WM_DELETE_WINDOW");
    return r;
}

// Reads the two atoms' replies (events and errors before them are passed over), names
// WM_DELETE_WINDOW among the window's protocols, then waits for the close.
int ServeUntilClosed(int fd, std::uint32_t window) {
    std::uint32_t atoms[2] = {};
    std::uint8_t packet[32];
    for (int got = 0; got < 2;) {
        if (!ReadAll(fd, packet, sizeof packet)) return 1;
        if (packet[0] == 1) std::memcpy(&atoms[got++], packet + 8, 4);
    }
    Requests r;
    r.Property(window, atoms[0], kAtomAtom, 32, &atoms[1], 1);
    if (!WriteAll(fd, r.bytes)) return 1;
    while (ReadAll(fd, packet, sizeof packet)) {
        std::uint32_t type, data;
        std::memcpy(&type, packet + 8, 4);
        std::memcpy(&data, packet + 12, 4);
        if ((packet[0] & 0x7f) == 33 /* ClientMessage */ && type == atoms[0] && data == atoms[1]) return 0;
    }
    return 1;
}

}  // namespace

int main() {
    if (firstFrameEnd - firstFrame != std::ptrdiff_t(kBytesPerRow) * kHeight) {
        std::fprintf(stderr, "raw_floor: the linked frame is not %ux%u\n", kWidth, kHeight);
        return 1;
    }
    const int fd = Connect();
    Screen s;
    if (fd < 0 || !SetUp(fd, s)) {
        std::fprintf(stderr, "raw_floor: cannot open the display\n");
        return 1;
    }
    if (s.rootDepth != 24) {
        std::fprintf(stderr, "raw_floor: needs a 24-bit screen\n");
        return 1;
    }
    const std::uint32_t window = s.idBase + 3;
    Requests requests = Window(s, window);
    if (!WriteAll(fd, requests.Parts())) return 1;
    return ServeUntilClosed(fd, window);
}
