// The launcher window's first frame as the build drew it (tools/framecode), in the plain texts at
// the layout's own resolution; an empty frame, which no window takes, where the build cannot run
// its own programs to draw it.
#pragma once
#include "win/base/Backend.h"

extern const win::backend::CodedFrame kBuildFirstFrame;
