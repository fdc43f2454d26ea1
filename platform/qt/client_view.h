// The client area of a window: shows the layer's window pixels and hands
// key presses to the layer.
#ifndef ORVANTIS_PLATFORM_QT_CLIENT_VIEW_H
#define ORVANTIS_PLATFORM_QT_CLIENT_VIEW_H

#include <QImage>
#include <QWidget>

#include "platform/frontend.h"
#include "platform/qt/input_gate.h"

namespace orvantis::qt {

class ClientView final : public QWidget {
public:
    ClientView(HWND hwnd, InputGate& gate, QWidget* parent);

    // Keeps a copy of `pixels` and repaints at once.
    void show_pixels(platform::PixelView pixels);
    // What the view shows: the pixels last given, at their size.
    const QImage& image() const { return image_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HWND hwnd_;
    InputGate& gate_;
    QImage image_;
};

}  // namespace orvantis::qt

#endif
