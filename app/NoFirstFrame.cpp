// No first frame drawn at build time: the build makes programs for another processor or system, or
// the program has no layout to draw.
#include "app/BuildFirstFrame.h"

const win::backend::CodedFrame kBuildFirstFrame{};
