#include "common/WindowPlacement.h"

#include <algorithm>

namespace kv {

namespace {

qint64 area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

QRect KeepOnScreen(const QRect& window, const QRect& screen)
{
    QRect r(window.topLeft(), window.size().boundedTo(screen.size()));
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen)
{
    const QSize s = size.boundedTo(screen.size());
    const QRect candidates[] = {
        QRect(QPoint(owner.right() + 1, owner.top()), s),        // right
        QRect(QPoint(owner.left() - s.width(), owner.top()), s), // left
        QRect(QPoint(owner.left(), owner.bottom() + 1), s),      // below
        QRect(QPoint(owner.left(), owner.top() - s.height()), s) // above
    };
    // Whole beside the owner where the screen allows it, up or down (left or
    // right) as far as needed to stay on it.
    for (const QRect& c : candidates) {
        const QRect kept = KeepOnScreen(c, screen);
        if (!kept.intersects(owner))
            return kept;
    }
    // Nowhere whole: the place that hides the least of the owner.
    QRect best;
    qint64 least = -1;
    for (const QRect& c : candidates) {
        const QRect kept = KeepOnScreen(c, screen);
        const qint64 covered = area(kept.intersected(owner));
        if (least < 0 || covered < least) {
            least = covered;
            best = kept;
        }
    }
    return best;
}

} // namespace kv
