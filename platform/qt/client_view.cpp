/*
 * Keeps an opaque copy of the layer's pixels and paints from it, so a repaint needs nothing from
 * the layer. Key presses go the other way: translate_key turns them into virtual keys, and the
 * gate passes them on or keeps them.
 */
#include "platform/qt/client_view.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/qt/keys.h"

namespace orvantis::qt {

ClientView::ClientView(HWND hwnd, InputGate& gate, QWidget* parent) : QWidget(parent), hwnd_(hwnd), gate_(gate) {
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientView::show_pixels(platform::PixelView pixels) {
    if (image_.width() != pixels.width || image_.height() != pixels.height) {
        // Made anew only when the size changes; otherwise the rows are overwritten in place.
        image_ = QImage(pixels.width, pixels.height, QImage::Format_RGB32);
    }
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint32_t* from = pixels.pixels + static_cast<std::size_t>(y) * pixels.width;
        auto* to = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // The top byte is set to 0xff whatever the source holds there.
        for (int x = 0; x < pixels.width; ++x) to[x] = 0xff000000u | from[x];
    }
    repaint();
}

bool ClientView::event(QEvent* event) {
    // Tab and Shift+Tab are keys of the program, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void ClientView::keyPressEvent(QKeyEvent* event) {
    const std::optional<KeyPress> press = translate_key(event->key(), event->modifiers(), event->text());
    if (!press) {
        // An untranslated key gets Qt's default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    // Captured by value, because a kept call can run after the event is gone.
    gate_.call([hwnd = hwnd_, press = *press] { platform::press_key(hwnd, press.virtual_key, press.character); });
}

void ClientView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The image may be smaller than the view, and the rest must be painted too.
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, image_);
}

}  // namespace orvantis::qt
