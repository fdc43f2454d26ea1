// Message boxes and file dialogs: the front end shows them, the layer runs
// their modal loop. The owner is disabled meanwhile; sent messages and
// WM_PAINT still reach it, posted messages stay queued until the loop ends.
#include <algorithm>
#include <cstring>

#include "platform/core/faults.h"
#include "platform/core/messages.h"
#include "platform/core/state.h"

namespace orvantis::platform {

using namespace core;

namespace {

constexpr DWORD struct_size_error = 0x0001;      // CDERR_STRUCTSIZE
// The sizes Windows takes: the whole record, and the 32-bit one without
// the later fields, which the record here does not have either.
constexpr DWORD old_struct_size = 76;
constexpr DWORD initialization_error = 0x0002;   // CDERR_INITIALIZATION

// A modal loop from its opening to its answer: registered as the innermost
// one, with its owner disabled.
class ModalScope {
public:
    explicit ModalScope(ModalLoop& loop) : loop_(loop) {
        // The list keeps a pointer to the caller's loop, so the loop must outlive this scope.
        state().modals.push_back(&loop_);
        // A count rather than a flag: two nested loops with one owner raise it to 2, and closing
        // the inner one leaves 1, so the owner stays disabled.
        if (Window* w = find_window(loop_.owner)) ++w->disabled;
    }
    ~ModalScope() {
        auto& modals = state().modals;
        modals.erase(std::find(modals.begin(), modals.end(), &loop_));
        // The owner is looked up afresh because its window may have been destroyed while the loop
        // ran.
        if (Window* w = find_window(loop_.owner)) --w->disabled;
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // Alternates between front-end events and one paint at a time, and blocks only when neither
    // has anything to do. If the answer came while the dialog was being opened, no events are
    // processed at all.
    void run() {
        while (!loop_.answered) {
            frontend().process_events(Events::Pending);
            // The answer may arrive inside process_events; without this check the loop could go on
            // to block for an event that need not come.
            if (loop_.answered) break;
            if (deliver_paint()) continue;
            frontend().process_events(Events::Block);
        }
    }

private:
    ModalLoop& loop_;
};

ModalLoop* innermost() {
    auto& modals = state().modals;
    return modals.empty() ? nullptr : modals.back();
}

// Looks at the innermost loop only: while a message box is open above a file dialog this gives
// null, and answers for the dialog are ignored.
ModalLoop* innermost_dialog() {
    ModalLoop* loop = innermost();
    return loop != nullptr && (loop->kind == Modal::OpenDialog || loop->kind == Modal::SaveDialog) ? loop : nullptr;
}

std::vector<FileFilter> filters_of(LPCSTR list) {
    std::vector<FileFilter> filters;
    if (list == nullptr) return filters;
    // Description and pattern in turn, ended by an empty string.
    while (*list != '\0') {
        // "Text\0*.txt\0\0" gives one pair, "Text" and "*.txt"; list then stands on the final zero
        // and the walk ends.
        const char* pattern = list + std::strlen(list) + 1;
        filters.push_back({list, pattern});
        // An empty pattern is also the end of the list, so stepping past it could read beyond the
        // caller's string.
        if (*pattern == '\0') break;
        list = pattern + std::strlen(pattern) + 1;
    }
    return filters;
}

// Puts the chosen path into the application's record.
void store_path(OPENFILENAMEA& ofn, const std::string& path) {
    // Relies on file_dialog having checked that the path and its terminator fit in nMaxFile.
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    ofn.nFileOffset = static_cast<WORD>(name);
    // For "/data/log.txt" the name starts at 6 and the extension at 10. A dot in a directory does
    // not count: "/a.b/log" has its dot at 2, before the name at 5, so the offset is the path's
    // length, 8.
    ofn.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
    if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0) {
        // One place is kept for the terminator: "log.txt" with nMaxFileTitle 4 becomes "log".
        const std::size_t n = std::min<std::size_t>(path.size() - name, ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, path.c_str() + name, n);
        ofn.lpstrFileTitle[n] = '\0';
    }
}

BOOL file_dialog(LPOPENFILENAMEA ofn, bool save) {
    DWORD& error = state().dialog_error;
    // Cleared first, so that after a cancelled dialog CommDlgExtendedError gives 0, which tells a
    // cancel from a failure.
    error = 0;
    if (call_fails(save ? Service::GetSaveFileName : Service::GetOpenFileName)) {
        error = dialog_failure;
        return FALSE;
    }
    if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != old_struct_size)) {
        error = struct_size_error;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        error = initialization_error;
        return FALSE;
    }
    // strnlen keeps the read of the initial path within nMaxFile even when the buffer holds no
    // terminator.
    const FileDialogSpec spec{save,
                              std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)),
                              filters_of(ofn->lpstrFilter),
                              ofn->nFilterIndex,
                              ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : "",
                              ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "",
                              ofn->Flags,
                              ofn->nMaxFile};
    ModalLoop loop;
    loop.kind = save ? Modal::SaveDialog : Modal::OpenDialog;
    loop.owner = ofn->hwndOwner;
    {
        // Registered before the dialog opens, since the answer functions find the loop through the
        // modal list. The block ends the scope before the result is handled, so the owner is
        // enabled again on each return below.
        ModalScope scope(loop);
        frontend().open_file_dialog(ofn->hwndOwner, spec);
        scope.run();
    }
    if (loop.error != 0) {
        error = loop.error;
        return FALSE;
    }
    if (!loop.chosen) return FALSE;
    // The terminator counts: a path of 9 characters needs nMaxFile of at least 10. On failure the
    // application's buffer is left as it was.
    if (loop.path.size() + 1 > ofn->nMaxFile) {
        error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    store_path(*ofn, loop.path);
    return TRUE;
}

}  // namespace

void answer_message_box(int result) {
    ModalLoop* loop = innermost();
    if (loop == nullptr || loop->kind != Modal::MessageBox) return;
    loop->result = result;
    loop->answered = true;
}

void answer_file_dialog(const std::string& path) {
    ModalLoop* loop = innermost_dialog();
    if (loop == nullptr) return;
    loop->chosen = true;
    loop->path = path;
    loop->answered = true;
}

void cancel_file_dialog() {
    ModalLoop* loop = innermost_dialog();
    if (loop == nullptr) return;
    // With chosen left unset and no error, file_dialog returns FALSE and the dialog error stays 0.
    loop->answered = true;
}

void fail_file_dialog(DWORD error) {
    ModalLoop* loop = innermost_dialog();
    if (loop == nullptr) return;
    // A zero error would look like a cancel to file_dialog, so it is replaced.
    loop->error = error != 0 ? error : dialog_failure;
    loop->answered = true;
}

Modal open_modal() {
    const ModalLoop* loop = innermost();
    return loop != nullptr ? loop->kind : Modal::None;
}

}  // namespace orvantis::platform

using namespace orvantis::platform;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (hWnd != nullptr && core::find_window(hWnd) == nullptr) return 0;
    core::ModalLoop loop;
    loop.kind = Modal::MessageBox;
    loop.owner = hWnd;
    // Must precede open_message_box: a front end may answer inside that call, and
    // answer_message_box drops an answer when no message box is registered as innermost.
    ModalScope scope(loop);
    core::frontend().open_message_box(hWnd, lpText != nullptr ? lpText : "", lpCaption != nullptr ? lpCaption : "Error",
                                      uType);
    scope.run();
    return loop.result;
}

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return file_dialog(lpofn, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return file_dialog(lpofn, true); }
DWORD WINAPI CommDlgExtendedError(void) { return core::state().dialog_error; }
