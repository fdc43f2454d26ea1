// Qt key presses as the layer takes them: a Windows virtual-key code and
// the character the key produces (0 for none).
#ifndef ORVANTIS_PLATFORM_QT_KEYS_H
#define ORVANTIS_PLATFORM_QT_KEYS_H

#include <QString>
#include <Qt>
#include <optional>

#include "platform/win32.h"

namespace orvantis::qt {

struct KeyPress {
    UINT virtual_key;
    char character;

    bool operator==(const KeyPress& o) const { return virtual_key == o.virtual_key && character == o.character; }
};

// `key` is a Qt::Key, `text` the text Qt reports for the press. Nothing
// for a press that is no key at all (Qt::Key_unknown without text).
// Characters are those Windows would translate: printable ones (Latin-1),
// Space, Return, Escape, Tab and Backspace; none while Ctrl or Alt is held
// down, apart from those five.
std::optional<KeyPress> translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace orvantis::qt

#endif
