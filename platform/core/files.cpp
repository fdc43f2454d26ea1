// The file services of a safe save, on POSIX: attributes, full paths with
// symbolic links resolved, temporary files, renames and deletes.
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace {

// "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty, which
// joined relies on.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder must not be empty, because back() reads its last character.
std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool real_path(const std::string& path, std::string& out) {
    // With a null buffer realpath allocates the result, which has to be freed once copied.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    out = resolved;
    std::free(resolved);
    return true;
}

std::string current_folder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

// The absolute path that `path` names, links resolved. For a name that does
// not exist yet (or a link to one), the folder is resolved and the name kept.
std::string resolved(std::string path) {
    // realpath fails on a link whose target is missing, so such links are followed by hand, one
    // per pass. If /a/l points to a missing "new.txt", the next pass tries /a/new.txt, finds no
    // link there and leaves the loop. The limit ends a cycle of links.
    for (int links = 0; links < 40; ++links) {
        std::string out;
        if (real_path(path, out)) return out;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) break;  // not a link: a missing name
        // readlink writes no terminating zero; the byte held back in the size above leaves room
        // for it.
        target[n] = '\0';
        // A relative target counts from the folder holding the link, not from the current folder.
        path = target[0] == '/' ? std::string(target) : joined(folder_of(path), target);
    }
    std::string folder;
    const std::string name = name_of(path);
    if (real_path(folder_of(path), folder)) return joined(folder, name);
    // Reached when the folder does not resolve either: the path is made absolute but otherwise
    // kept as written.
    return path[0] == '/' ? path : joined(current_folder(), path);
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    struct stat st;
    // stat follows links, so a link is reported as what it points to, and one with a missing
    // target counts as missing.
    if (lpFileName == nullptr || stat(lpFileName, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    if (lpFileName == nullptr || *lpFileName == '\0') return 0;
    const std::string full = resolved(lpFileName);
    // Too small a buffer: the size it needs, terminating zero included.
    if (lpBuffer == nullptr || full.size() + 1 > nBufferLength) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    if (lpFilePart != nullptr) {
        const std::size_t slash = full.rfind('/');
        *lpFilePart = slash + 1 < full.size() ? lpBuffer + slash + 1 : nullptr;
    }
    // Leaves out the terminating zero, unlike the too-small result: "/a/b" returns 4 on success,
    // but 5 when the buffer holds only 4.
    return static_cast<DWORD>(full.size());
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    if (lpPathName == nullptr || lpTempFileName == nullptr) return 0;
    const std::string prefix = std::string(lpPrefixString != nullptr ? lpPrefixString : "").substr(0, 3);
    auto name_for = [&](unsigned number) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "%04X.tmp", number & 0xffff);
        return joined(lpPathName[0] != '\0' ? lpPathName : ".", prefix + tail);
    };
    auto store = [&](const std::string& name) {
        // The caller's buffer is taken to hold MAX_PATH bytes, terminating zero included.
        if (name.size() + 1 > MAX_PATH) return false;
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    if (uUnique != 0) return store(name_for(uUnique)) ? uUnique : 0;  // the name only, as on Windows

    // Mixing process id and time makes it likely that processes start at different numbers and
    // seldom collide.
    const unsigned start = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(std::time(nullptr));
    for (unsigned i = 0; i < 0xffff; ++i) {
        // Stays within 1 to 0xffff, because a result of 0 means failure. From a start of 0xfffe
        // the first number is 0xffff and the next is 1.
        const unsigned number = (start + i) % 0xffff + 1;
        const std::string name = name_for(number);
        // Tested before the file is created, so no file is left behind whose name cannot be
        // returned.
        if (name.size() + 1 > MAX_PATH) return 0;
        // O_EXCL tests for the name and claims it in one step. The empty file stays on disk to
        // hold the name for the caller.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            store(name);
            return number;
        }
        // Only a taken name is worth another number; a missing folder or a refused permission
        // would fail again.
        if (errno != EEXIST) return 0;
    }
    return 0;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FALSE;
    struct stat target;
    // lstat looks at the link itself, as rename does: a link at the new name is what gets
    // replaced, not its target, and its mode is not copied.
    const bool exists = lstat(lpNewFileName, &target) == 0;
    if (exists) {
        if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) return FALSE;
        // The replacement keeps the permissions of the file it replaces.
        if (S_ISREG(target.st_mode) && chmod(lpExistingFileName, target.st_mode & 07777) != 0) return FALSE;
    }
    // The mode was set before this step, so the new content does not appear under the final name
    // with other permissions.
    return rename(lpExistingFileName, lpNewFileName) == 0 ? TRUE : FALSE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    return lpFileName != nullptr && unlink(lpFileName) == 0 ? TRUE : FALSE;
}
