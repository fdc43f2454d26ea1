/*
 * Translates a Qt key event into the virtual key and character that the layer takes. translate_key
 * finds the two separately: the character from the key itself or from the event's text, the code
 * from the keypad, from ranges that match by arithmetic, or from the fixed table. A key with a
 * character but no code goes out as vk_packet, and one with neither gives no result.
 */
#include "platform/qt/keys.h"

#include <utility>

namespace orvantis::qt {

namespace {

// Virtual keys that platform/win32.h has no name for.
constexpr UINT vk_pause = 0x13, vk_capital = 0x14, vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24,
               vk_snapshot = 0x2C, vk_insert = 0x2D, vk_delete = 0x2E, vk_lwin = 0x5B, vk_rwin = 0x5C,
               vk_apps = 0x5D, vk_numpad0 = 0x60, vk_multiply = 0x6A, vk_add = 0x6B, vk_subtract = 0x6D,
               vk_decimal = 0x6E, vk_divide = 0x6F, vk_numlock = 0x90, vk_scroll = 0x91, vk_rmenu = 0xA5,
               vk_packet = 0xE7;  // a character with no key of its own

// Keys whose code does not follow from the Qt key by a rule; punctuation
// as on a US keyboard, where shifted digits share their digit's key.
constexpr std::pair<int, UINT> fixed_keys[] = {
    {Qt::Key_Backspace, VK_BACK},      {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},         {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},        {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},     {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, vk_rmenu},         {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},         {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},               {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},           {Qt::Key_Pause, vk_pause},
    {Qt::Key_CapsLock, vk_capital},    {Qt::Key_PageUp, vk_prior},
    {Qt::Key_PageDown, vk_next},       {Qt::Key_End, vk_end},
    {Qt::Key_Home, vk_home},           {Qt::Key_Print, vk_snapshot},
    {Qt::Key_Insert, vk_insert},       {Qt::Key_Delete, vk_delete},
    {Qt::Key_Meta, vk_lwin},           {Qt::Key_Super_L, vk_lwin},
    {Qt::Key_Super_R, vk_rwin},        {Qt::Key_Menu, vk_apps},
    {Qt::Key_NumLock, vk_numlock},     {Qt::Key_ScrollLock, vk_scroll},
    {Qt::Key_Semicolon, 0xBA},         {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},             {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},             {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},             {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},            {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},             {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},         {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},       {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},         {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},      {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},        {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Exclam, '1'},             {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},         {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},            {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},          {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},          {Qt::Key_ParenRight, '0'},
};

// Codes for keys pressed on the keypad: Key_5 gives 0x60 + 5 = 0x65. Either decimal sign gives
// vk_decimal. Keys not listed, such as Enter, give nothing here and are looked up like those of
// the main keyboard.
std::optional<UINT> keypad_key(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk_numpad0 + static_cast<UINT>(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return vk_multiply;
    case Qt::Key_Plus: return vk_add;
    case Qt::Key_Minus: return vk_subtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return vk_decimal;
    case Qt::Key_Slash: return vk_divide;
    default: return std::nullopt;
    }
}

std::optional<UINT> virtual_key_of(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad comes first, because its digits carry the same Qt keys as the main row; the range
    // test below would turn a keypad 5 into '5'.
    if (modifiers & Qt::KeypadModifier) {
        if (const std::optional<UINT> vk = keypad_key(key)) return vk;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<UINT>(key);  // the same codes as the virtual keys
    }
    // Both sets of codes are consecutive, so F5 gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    // A plain search by Qt key. Several Qt keys may share one code, as Key_Semicolon and Key_Colon
    // do, since Qt reports the shifted symbol as a key of its own.
    for (const auto& [qt_key, vk] : fixed_keys) {
        if (qt_key == key) return vk;
    }
    return std::nullopt;
}

// The keys that keep their character whatever modifier is held.
char control_character(int key) {
    // The result 0 stands for no character, and translate_key then turns to the event's text.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return '\r';
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return '\t';
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Space: return ' ';
    default: return 0;
    }
}

char printable_character(const QString& text) {
    // Empty text and text of several UTF-16 units give no character.
    if (text.size() != 1) return 0;
    const char16_t c = text.front().unicode();
    // These two ranges are the printable part of Latin-1, where the code point equals the byte:
    // U+00E9 becomes 0xE9, while U+20AC gives 0. The control codes below 0x20 and from 0x7F to
    // 0x9F are left out.
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    return 0;
}

}  // namespace

// Shift+1 on a US keyboard arrives as Key_Exclam with the text "!" and gives the code '1' with the
// character '!'. Ctrl+A gives the code 'A' with character 0.
std::optional<KeyPress> translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    char character = control_character(key);
    // With Ctrl or Alt held the text is ignored, so such a press carries a character only if
    // control_character supplies one.
    if (character == 0 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) character = printable_character(text);
    const std::optional<UINT> vk = virtual_key_of(key, modifiers);
    if (vk) return KeyPress{*vk, character};
    // A letter outside A to Z, such as U+00E9, has no entry above and reaches the layer by its
    // character alone.
    if (character != 0) return KeyPress{vk_packet, character};
    return std::nullopt;
}

}  // namespace orvantis::qt
