/* The Windows executable's layout: three sections, so that little of the
   file is padding at the 512-byte file alignment the format documents for
   images (each section's bytes in the file are a whole number of 512-byte
   blocks, and three section headers still fit the first block).

     .text  the code, the read-only data and the import tables. The loader
            makes the import address table writable while it binds it (the
            import address table directory says where), as it does for the
            many images that keep it in a read-only section.
     .rsrc  the resource directory, which its directory entry finds at the
            start of the section of that name, then the initialised data.
     .bss   the data that starts as zeros: it takes no room in the file.

   No C runtime is linked: nothing needs constructor lists, TLS or
   pseudo-relocations, so none are laid out; a section of that kind would
   come out as a section of its own, plain to see. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text) *(SORT(.text$*)) *(.text.*)
    *(.rdata) *(SORT(.rdata$*))
    /* The linker fills the import and import address table directories
       from these symbols, wherever the tables lie; they are addresses
       relative to the image base, as the directories hold them. */
    ".idata$2" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    /* The import directory ends with an empty entry. */
    LONG(0); LONG(0); LONG(0); LONG(0); LONG(0);
    ".idata$4" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(. - __image_base__);
    __IAT_start__ = .;
    KEEP(SORT(*)(.idata$5))
    __IAT_end__ = .;
    ".idata$6" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP(*(.rsrc)) KEEP(*(SORT(.rsrc$*)))
    *(.data) *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss) *(SORT(.bss$*)) *(COMMON)
  }
  /DISCARD/ :
  {
    *(.drectve) *(.note.GNU-stack) *(.gnu.lto_*) *(.debug*)
  }
}
