// Windows has no memory stream: the bytes go to a temporary file of our
// own, which Windows deletes when the stream closes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/files/stream.h"

namespace orvantis::files {

namespace {

HANDLE CreateTemporary()
{
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "orv", 0, path) == 0)
        return INVALID_HANDLE_VALUE;
    // GetTempFileNameA made the file; opened again, it goes at the close.
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // The delete-on-close flag never took effect if the open failed, so the empty file must be
    // removed by hand.
    if (h == INVALID_HANDLE_VALUE)
        DeleteFileA(path);
    return h;
}

// Writes in pieces of at most 1 GiB, as WriteFile counts in a DWORD, then rewinds: the stream made
// from this handle shares its position and would otherwise start at the end.
bool Fill(HANDLE h, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

}  // namespace

Stream StreamOf(std::string& bytes)
{
    HANDLE h = CreateTemporary();
    if (h == INVALID_HANDLE_VALUE) {
        // Win32 calls do not set errno, which the caller reads for the reason.
        errno = EACCES;
        return nullptr;
    }
    if (!Fill(h, bytes)) {
        CloseHandle(h);
        errno = EIO;
        return nullptr;
    }
    // On success the descriptor owns the handle, and later the stream owns the descriptor, so each
    // failure below closes just the outermost owner. _O_BINARY keeps \r\n and byte 26 as they are.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr)
        _close(fd);
    return Stream(stream);
}

}  // namespace orvantis::files
