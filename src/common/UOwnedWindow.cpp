#include "common/UOwnedWindow.h"

#include "common/UStyle.h"
#include "common/WindowPlacement.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

namespace kv {

OwnedWindow::OwnedWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setModal(false);
    ApplyCommonLook(this);
    if (parent)
        parent->installEventFilter(this);
}

void OwnedWindow::reject()
{
    close();
}

void OwnedWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
}

bool OwnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        close();
    return QDialog::eventFilter(watched, event);
}

void OwnedWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!m_placed && owner && owner->isVisible() && owner->screen()) {
        // The frame of this window is not known before it shows: the owner's
        // frame against this window's own rectangle leaves the title bar's
        // height between them at most.
        setGeometry(PlaceBeside(owner->frameGeometry(), size(), owner->screen()->availableGeometry()));
    } else {
        KeepWindowOnScreen(this);
    }
    m_placed = true;
}

void KeepWindowOnScreen(QWidget* window)
{
    if (QScreen* screen = window->screen())
        window->setGeometry(KeepOnScreen(window->geometry(), screen->availableGeometry()));
}

} // namespace kv
