/*
 * Sets the widget's title first, then replaces an empty one on the native window, if there is one.
 */
#include "platform/qt/caption.h"

#include <QWidget>
#include <QWindow>

namespace orvantis::qt {

void set_caption(QWidget& window, const QString& caption) {
    window.setWindowTitle(caption);
    if (!caption.isEmpty()) return;
    if (QWindow* handle = window.windowHandle()) handle->setTitle(QStringLiteral("\u200B"));
}

}  // namespace orvantis::qt
