#pragma once
#include <QRect>
#include <QSize>

namespace kv {

// Where a window goes, as a function of rectangles only (screen pixels of
// one screen's available area), so that it is tested without a screen.

// A window's rectangle on the screen: cut to the screen's size and moved
// inside it (a window remembered on a screen that has since shrunk or gone,
// or one wider than the screen at a larger scale).
QRect KeepOnScreen(const QRect& window, const QRect& screen);

// A tool window of `size` opened from `owner` (the request table): beside
// it where the screen has room, to the right, else to the left, else below,
// else above, aligned with the owner's top (or left) edge; where it fits
// nowhere whole, the place on the screen that covers the least of the
// owner.  Always on the screen, never larger than it.
QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen);

} // namespace kv
