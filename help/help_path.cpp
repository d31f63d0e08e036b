#include "help/help.h"

BOOL makeHelpPath(char* path, int length, int capacity)
{
    // A length that fills the buffer means the module path was cut short.
    if (length < 0 || length >= capacity)
        return FALSE;

    // The search does not stop at a folder separator: a dot in a folder's
    // name is found when the file's name has none.
    int dot = length;
    while (dot > 0 && path[dot] != '.')
        dot--;
    if (path[dot] != '.')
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
