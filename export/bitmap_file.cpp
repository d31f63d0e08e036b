// The bitmap file writer. It never destroys what it did not write: the
// target is only checked before writing, the file is written beside it under
// a temporary name, and moved over the target once every write succeeded.
#include "export/bitmap_file.h"
#include "export/bitmap_layout.h"

static void reportFailure(LPCSTR text, LPCSTR path)
{
    MessageBoxA(NULL, text, path, MB_OK);
}

// The target must be writable when it exists; a missing one is fine, and
// whether its folder takes files shows when the temporary file is made.
static BOOL targetWritable(LPCSTR path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return TRUE;
}

// The folder part of path, its last separator included, or "." for a bare
// name. A drive's root stays "C:\", which "C:" alone would not mean.
static void folderOf(LPCSTR path, char* folder)
{
    int end = 0;
    for (int i = 0; path[i] != 0 && i < MAX_PATH - 1; i++) {
        folder[i] = path[i];
        if (path[i] == '\\' || path[i] == '/')
            end = i + 1;
    }
    if (end == 0)
        folder[end++] = '.';
    folder[end] = 0;
}

// Makes a new, empty temporary file beside the target and opens it.
static HANDLE openTemporaryFile(LPCSTR path, char* temporaryPath)
{
    char folder[MAX_PATH];
    temporaryPath[0] = 0;
    if (!targetWritable(path))
        return INVALID_HANDLE_VALUE;
    folderOf(path, folder);
    if (GetTempFileNameA(folder, "tw", 0, temporaryPath) == 0)
        return INVALID_HANDLE_VALUE;

    HANDLE file = CreateFileA(temporaryPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        DeleteFileA(temporaryPath);
    return file;
}

// A write counts only when it reports success and wrote every byte.
static BOOL writeAll(HANDLE file, LPCVOID data, DWORD size)
{
    DWORD written = 0;
    return data != NULL && WriteFile(file, data, size, &written, NULL) && written == size;
}

// The three pieces in order: file header, info block, pixel data. The
// platform converts the bitmap to the depth and bottom-up row order the
// info block asks for and, at 8 bits, fills its colour table.
static BOOL writePieces(HANDLE file, WORD bits, HDC dc, HBITMAP bitmap, int side)
{
    int infoSize = BITMAP_INFO_HEADER_SIZE + 4 * bitmapColorCount(bits);
    BITMAPINFO* info = (BITMAPINFO*)GlobalAlloc(GPTR, (SIZE_T)infoSize);
    if (info == NULL)
        return FALSE;
    info->bmiHeader.biSize = BITMAP_INFO_HEADER_SIZE;
    info->bmiHeader.biWidth = side;
    info->bmiHeader.biHeight = side;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = bits;

    BOOL written = FALSE;
    BYTE header[BITMAP_FILE_HEADER_SIZE];
    fillFileHeader(header, side, bits);
    if (writeAll(file, header, BITMAP_FILE_HEADER_SIZE)) {
        void* pixels = NULL;
        HBITMAP buffer = CreateDIBSection(dc, info, DIB_RGB_COLORS, &pixels, NULL, 0);
        if (buffer != NULL) {
            // Pixels that could not be read are no picture to save.
            written = GetDIBits(dc, bitmap, 0, (UINT)side, pixels, info, DIB_RGB_COLORS) == side
                && writeAll(file, info, (DWORD)infoSize)
                && writeAll(file, pixels, (DWORD)bitmapImageBytes(side, bits));
            DeleteObject(buffer);
        }
    }
    GlobalFree(info);
    return written;
}

void writeBitmapFile(LPCSTR path, WORD bits, HDC dc, HBITMAP bitmap, int side)
{
    char temporaryPath[MAX_PATH];
    HANDLE file = openTemporaryFile(path, temporaryPath);
    if (file == INVALID_HANDLE_VALUE) {
        reportFailure("Error opening file", path);
        return;
    }

    // The data must be on the disk before the new file takes the target's
    // name, or a crash could leave a short file where the earlier one was;
    // a close can still report a write the system had put off.
    BOOL written = writePieces(file, bits, dc, bitmap, side) && FlushFileBuffers(file);
    if (!CloseHandle(file))
        written = FALSE;
    if (written)
        written = MoveFileExA(temporaryPath, path, MOVEFILE_REPLACE_EXISTING);
    if (!written) {
        // Any earlier file of that name is still as it was.
        DeleteFileA(temporaryPath);
        reportFailure("Error Writing file", path);
    }
}
