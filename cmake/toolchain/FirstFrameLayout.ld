/* The portable launcher's file, laid out for a start from a slow medium: what the start touches
   before its first frame at the front, the rest behind it. A page fault that misses the page cache
   reads 128 KiB around it, so every part the start touches far from the others costs a read of its
   own. In order: the headers, the dynamic symbols and the relocations the loader reads; the
   writable data it relocates (lld's default puts it at the end of the file); the read-only data and
   the code, each with what the start uses first (the symbol order of app/first-frame.order, made by
   scripts/first-frame-order); then what only an exception reads. A segment that changes the
   permissions starts on a new page in memory, and goes on at the next byte in the file. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  .interp : { *(.interp) }
  .note.gnu.build-id : { *(.note.gnu.build-id) }
  .note.ABI-tag : { *(.note.ABI-tag) }
  .dynsym : { *(.dynsym) }
  .gnu.version : { *(.gnu.version) }
  .gnu.version_r : { *(.gnu.version_r) }
  .gnu.hash : { *(.gnu.hash) }
  .hash : { *(.hash) }
  .dynstr : { *(.dynstr) }
  .rela.dyn : { *(.rela.dyn) }
  .rela.plt : { *(.rela.plt) }

  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .tdata : { *(.tdata .tdata.*) }
  .tbss : { *(.tbss .tbss.*) }
  .fini_array : { KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*))) KEEP(*(.fini_array)) }
  .init_array : { KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*))) KEEP(*(.init_array)) }
  .data.rel.ro : { *(.data.rel.ro.local .data.rel.ro.local.*) *(.data.rel.ro .data.rel.ro.*) }
  .dynamic : { *(.dynamic) }
  .got : { *(.got) }
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .data : { *(.data .data.*) }
  .got.plt : { *(.got.plt) }

  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .rodata : { *(.rodata .rodata.*) }

  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .init : { KEEP(*(.init)) }
  .plt : { *(.plt) }
  .iplt : { *(.iplt) }
  .text : { *(.text .text.*) }
  .fini : { KEEP(*(.fini)) }

  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
  .eh_frame_hdr : { *(.eh_frame_hdr) }
  .eh_frame : { KEEP(*(.eh_frame)) }

  . = ALIGN(CONSTANT(MAXPAGESIZE)) + (. & (CONSTANT(MAXPAGESIZE) - 1));
  .bss : { *(.bss .bss.*) *(COMMON) }
}
