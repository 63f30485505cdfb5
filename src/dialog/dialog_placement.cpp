/*
 * Measures the frame as window size minus client size, then adds it to the wanted client area.
 */
#include "dialog/dialog_placement.h"

#include "platform/window.h"

namespace lumendrift {

void placeCentred(WindowHandle dialog, int screenWidth, int screenHeight, int clientWidth, int clientHeight) {
  const Rect window = platform::windowRect(dialog);
  const Rect client = platform::clientRect(dialog);
  const int frameWidth = window.width() - client.width();
  const int frameHeight = window.height() - client.height();
  // With a 6 x 28 frame, a 300 x 150 client on 1920 x 1080 starts at (807, 451).
  platform::moveWindow(dialog, (screenWidth - frameWidth - clientWidth) / 2,
                       (screenHeight - frameHeight - clientHeight) / 2, clientWidth + frameWidth,
                       clientHeight + frameHeight, false);
}

}  // namespace lumendrift
