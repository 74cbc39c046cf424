// Prints the folder win::medium::LauncherDirectory finds for this program, however it was started.
#include <cstdio>

#include "win/Medium.h"

int main() {
    const auto directory = win::medium::LauncherDirectory();
    std::puts(directory ? directory->c_str() : "(unknown)");
}
