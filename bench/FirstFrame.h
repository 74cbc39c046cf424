// The launcher's first frame for the floors of the start-up benchmark: its 32-bit rows, drawn at
// build time by tools/render into the file FIRST_FRAME_FILE names, linked into the program and aligned
// for 32-bit reads. Included once, by the program's one source file.
#pragma once

asm(".section .rodata\n"
    ".balign 64\n"
    "firstFrame:\n"
    ".incbin \"" FIRST_FRAME_FILE
    "\"\n"
    "firstFrameEnd:\n"
    ".previous\n");
extern "C" const char firstFrame[];
extern "C" const char firstFrameEnd[];
