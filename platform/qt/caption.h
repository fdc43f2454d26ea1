// Window captions exactly as the program gives them, an empty one
// included: Qt's platforms show the application's name where a title is
// empty, so an empty caption goes to the window system as a zero-width
// space, once the window has a native one (call again after showing it).
// The widget's own title stays as given.
#ifndef ORVANTIS_PLATFORM_QT_CAPTION_H
#define ORVANTIS_PLATFORM_QT_CAPTION_H

#include <QString>

class QWidget;

namespace orvantis::qt {

void set_caption(QWidget& window, const QString& caption);

}  // namespace orvantis::qt

#endif
