/*
 * Finds menus and strings in the program's resource table by walking it in order, the first match
 * winning. Without a table, both lookups report nothing found.
 */
#include "platform/core/resources.h"

#include <cstring>
#include <strings.h>

#include "platform/core/faults.h"

// Defined by the generated file of the program's resource script, when the
// program has one.
extern "C" const OrvResourceTable orvantis_resource_table __attribute__((weak));

namespace orvantis::platform::core {

namespace {

// A weak symbol that nobody defines has a null address, which is what the callers test for.
const OrvResourceTable* table() { return &orvantis_resource_table; }

}  // namespace

const OrvResourceMenu* find_menu_resource(LPCSTR name) {
    const OrvResourceTable* t = table();
    if (t == nullptr || name == nullptr) return nullptr;
    for (unsigned i = 0; i < t->num_menus; ++i) {
        const OrvResourceMenu& m = t->menus[i];
        // A name whose pointer value fits in 16 bits is a number: MAKEINTRESOURCE(101) matches the
        // unnamed menu with id 101. Real strings are compared without regard to case.
        const bool match = IS_INTRESOURCE(name) ? m.name == nullptr && m.id == LOWORD(name)
                                                : m.name != nullptr && strcasecmp(m.name, name) == 0;
        if (match) return &m;
    }
    return nullptr;
}

}  // namespace orvantis::platform::core

using namespace orvantis::platform;

int WINAPI LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (lpBuffer == nullptr || cchBufferMax <= 0) return 0;
    // Emptied before anything can fail, so the caller has a terminated string on each later return
    // of 0.
    lpBuffer[0] = '\0';
    if (core::call_fails(Service::LoadString)) return 0;
    const OrvResourceTable* t = core::table();
    if (t == nullptr) return 0;
    for (unsigned i = 0; i < t->num_strings; ++i) {
        if (t->strings[i].id != uID) continue;
        const std::size_t length = std::strlen(t->strings[i].text);
        // With cchBufferMax 4, "Hello" is cut to "Hel" and 3 is returned.
        const std::size_t copied = length < static_cast<std::size_t>(cchBufferMax) ? length : cchBufferMax - 1;
        std::memcpy(lpBuffer, t->strings[i].text, copied);
        lpBuffer[copied] = '\0';
        return static_cast<int>(copied);
    }
    return 0;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
    // Cursors are the front end's business; any non-null handle will do.
    static char arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}
