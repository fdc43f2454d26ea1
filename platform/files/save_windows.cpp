// The safe save on Windows: a temporary file made with CREATE_NEW beside
// the target, then ReplaceFileA, which keeps the target's attributes and
// ACL, or MoveFileExA for a new file. Links, hard-linked files, folders
// that take no new file, pipes and devices are written in place.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/save.h"

namespace {

// Pairs the result code with the Win32 error that describe later turns into words. A default-made
// one means success.
struct Outcome {
    int code = SAVE_DONE;
    DWORD error = 0;
};

Outcome failed(int code, DWORD error) { return Outcome{code, error}; }

// Owns one Win32 handle. Both INVALID_HANDLE_VALUE, which CreateFileA gives on failure, and null
// count as empty, and the destructor leaves those alone.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() {
        if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    // Forgets the handle before closing it, so the destructor cannot close it a second time, and
    // hands back the close error, which a destructor would have to drop.
    DWORD close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) ? 0 : GetLastError();
    }

private:
    HANDLE h_;
};

// The separator stays on the end so that a file name can be appended directly: out\a.txt gives
// out\.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash + 1);
}

// Returns 0 or a Win32 error. WriteFile counts in a DWORD, so the data goes out in pieces of at
// most 0x40000000 bytes: 2.5 GiB takes at least three calls. A short write moves done on by what
// was really written, and the loop sends the rest.
DWORD write_all(HANDLE h, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = size - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - done);
        DWORD written = 0;
        if (!WriteFile(h, data + done, chunk, &written, nullptr)) return GetLastError();
        // A write that succeeds without taking a byte would otherwise keep this loop running for
        // ever.
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    return 0;
}

// CREATE_NEW makes the name ours alone; the mixing only keeps it from
// being guessed in advance.
unsigned long long name_bits(int attempt) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // The attempt number is part of the mix so that a retry gets another name even if the clocks
    // have not moved.
    unsigned long long z = static_cast<unsigned long long>(counter.QuadPart) ^
                           (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                           GetTickCount64() ^ reinterpret_cast<unsigned long long>(&counter) ^
                           static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL;
    // Xor-shifts and multiplications by odd constants can be undone, so two different values of z
    // never end up as the same name.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Only a name that is already taken is worth another try; any other error would come back each
// time and is returned at once. On failure the caller reads the reason from GetLastError.
HANDLE create_temporary(const std::string& folder, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tail[40];
        std::snprintf(tail, sizeof tail, ".orv-%016llx.tmp", name_bits(attempt));
        name = folder + tail;
        // A share mode of 0 keeps everyone else from opening the file until it is closed.
        const HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Says that no temporary file could be made and the target has not been touched, so another way of
// writing is still open. It stays inside this unit: save either turns it into SAVE_OPEN_FAILED or
// goes on to write in place.
constexpr int kNoTemporary = -1;

// Each step runs only while error is still 0, so the first failure is the one reported, and the
// target's name is not touched before the new contents are complete.
Outcome replace_by_rename(const std::string& path, const std::string& data, bool exists) {
    std::string temporary;
    Handle file(create_temporary(folder_of(path), temporary));
    if (!file.valid()) return failed(kNoTemporary, GetLastError());
    DWORD error = write_all(file.get(), data.data(), data.size());
    // The contents must reach the disk before the name changes; otherwise a power cut could leave
    // the target's name on a file that is not all there.
    if (error == 0 && !FlushFileBuffers(file.get())) error = GetLastError();
    // The handle shares nothing, so the rename would fail while it is open.
    if (error == 0) error = file.close();
    if (error == 0) {
        // ReplaceFileA needs an existing target. MoveFileExA is called without
        // MOVEFILE_REPLACE_EXISTING, so if a file has appeared under the name since save looked,
        // the move fails and does not overwrite it.
        const BOOL moved = exists ? ReplaceFileA(path.c_str(), temporary.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                  : MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!moved) error = GetLastError();
    }
    if (error != 0) {
        // After a failed write the handle is still open and unshared, and the delete would fail.
        file.close();
        DeleteFileA(temporary.c_str());
        return failed(SAVE_WRITE_FAILED, error);
    }
    return Outcome{};
}

// Room for the new length before any byte changes.
DWORD reserve(HANDLE h, std::size_t size) {
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(h, FileAllocationInfo, &allocation, sizeof allocation)) return 0;
    return GetLastError();
}

// The handle must be freshly opened, as writing starts at its current position. Pipes and devices
// have no length to reserve or cut, so with disk false only the bytes are sent.
Outcome write_in_place(HANDLE h, const std::string& data, bool disk) {
    DWORD error = disk ? reserve(h, data.size()) : 0;
    if (error == 0) error = write_all(h, data.data(), data.size());
    // The file pointer now stands just past the new data, and the file must end there so that
    // nothing of longer old contents stays behind.
    if (error == 0 && disk && !SetEndOfFile(h)) error = GetLastError();
    if (error == 0 && disk && !FlushFileBuffers(h)) error = GetLastError();
    return error == 0 ? Outcome{} : failed(SAVE_WRITE_FAILED, error);
}

// Opens the target for writing first, without changing it, and picks the route from what that
// shows: a new file, a pipe or device, a linked file, or a plain one.
Outcome save(const char* path, const std::string& data) {
    if (path == nullptr || *path == '\0') return failed(SAVE_OPEN_FAILED, ERROR_PATH_NOT_FOUND);
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failed(SAVE_OPEN_FAILED, ERROR_ACCESS_DENIED);
    // OPEN_EXISTING neither creates nor truncates. A target that may not be written fails here,
    // before a temporary file is made.
    Handle probe(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) {
        const DWORD error = GetLastError();
        // Only a missing file leads to a new one. A missing folder gives ERROR_PATH_NOT_FOUND and
        // ends the save, as does a file locked by another program.
        if (error != ERROR_FILE_NOT_FOUND) return failed(SAVE_OPEN_FAILED, error);
        const Outcome out = replace_by_rename(path, data, false);
        return out.code == kNoTemporary ? failed(SAVE_OPEN_FAILED, out.error) : out;
    }
    if (GetFileType(probe.get()) != FILE_TYPE_DISK) return write_in_place(probe.get(), data, false);
    BY_HANDLE_FILE_INFORMATION info;
    // When in doubt the file counts as linked, since a rename would cut it off from its other
    // names. INVALID_FILE_ATTRIBUTES has all bits set, so unreadable attributes lead here too.
    const bool linked = !GetFileInformationByHandle(probe.get(), &info) || info.nNumberOfLinks > 1 ||
                        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!linked) {
        // The second open below shares only reading and would fail with a sharing violation while
        // the probe still held write access.
        probe.close();
        const Outcome out = replace_by_rename(path, data, true);
        if (out.code != kNoTemporary) return out;
        // The folder takes no new file: back to writing the file itself.
        Handle again(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!again.valid()) return failed(SAVE_OPEN_FAILED, GetLastError());
        return write_in_place(again.get(), data, true);
    }
    return write_in_place(probe.get(), data, true);
}

void describe(DWORD error, char* reason, std::size_t size) {
    char text[256];
    // System messages can contain inserts such as %1; with no arguments to fill them, they must be
    // left as they are.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' || text[n - 1] == ' ')) --n;
    // A code without a system text is shown as its number, for instance "error 1234".
    if (n == 0) n = static_cast<DWORD>(std::snprintf(text, sizeof text, "error %lu", error));
    text[n < sizeof text ? n : sizeof text - 1] = '\0';
    std::snprintf(reason, size, "%s", text);
}

}  // namespace

// Line ends are converted here, so save writes exactly the bytes it gets. With SAVE_TEXT each \n
// gains a \r: the 3 bytes a\nb become 4. A \r already there is kept and gets a second one beside
// it. The reason buffer is written only on failure.
extern "C" int SaveFileSafely(const char* path, const char* data, size_t size, int flags, char* reason,
                              size_t reasonsize) {
    std::string bytes;
    if (flags & SAVE_TEXT) {
        // Room for one line end in every 16 bytes; with more of them the string simply grows.
        bytes.reserve(size + size / 16);
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') bytes += '\r';
            bytes += data[i];
        }
    } else {
        bytes.assign(data, size);
    }
    const Outcome out = save(path, bytes);
    if (out.code != SAVE_DONE && reason != nullptr && reasonsize > 0) describe(out.error, reason, reasonsize);
    return out.code;
}
