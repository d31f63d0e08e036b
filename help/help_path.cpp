#include "help/help.h"

BOOL makeHelpPath(char* path, int length, int capacity)
{
    // A length that fills the buffer means the module path was cut short.
    if (length < 0 || length >= capacity)
        return FALSE;

    // The search goes back over the file's name only: it stops at a "/",
    // which no Windows module path holds (they separate with "\"), so there
    // the last "." anywhere in the path is found, while on Linux, where a
    // program seldom has an extension, a dot in a folder's name is never
    // taken for one. A dot that begins a name after a "/" marks a hidden
    // file, not an extension.
    int dot = length;
    while (dot > 0 && path[dot] != '.' && path[dot] != '/')
        dot--;
    if (path[dot] != '.' || (dot > 0 && path[dot - 1] == '/'))
        dot = length;
    if (dot + 4 >= capacity)
        return FALSE;
    path[dot] = '.';
    path[dot + 1] = 'c';
    path[dot + 2] = 'h';
    path[dot + 3] = 'm';
    path[dot + 4] = 0;
    return TRUE;
}
