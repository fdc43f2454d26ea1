/*
 * Compares two paths by the identity the file system reports, not by spelling, with one
 * implementation for Windows and one for POSIX.
 */
#include "tools/common/same_file.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace orvantis::cli {

#ifdef _WIN32

namespace {

bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // Access 0 is enough to query the file's information, and FILE_FLAG_BACKUP_SEMANTICS lets the
    // call open directories too.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION x, y;
    return Identity(a, x) && Identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

#else

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    // stat follows symbolic links, so a link matches its target. The order of the tests keeps x
    // and y from being read unless both calls succeeded.
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

#endif

}  // namespace orvantis::cli
