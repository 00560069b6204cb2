/*
 * Watches key presses on one target item: setTarget moves the event filter from the old item to
 * the new one, and eventFilter turns a plain Return or Enter press into enterPressed and swallows
 * it, unless a text-editing item has the focus.
 */
#include "backend/dialog_keys.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace tarnwick {

void DialogKeys::setTarget(QQuickItem* target)
{
    if (target == target_) return;
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (target_) target_->installEventFilter(this);
    emit targetChanged();
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, so that bit is masked off; Shift+Return, Ctrl+Return or
    // a held-down key goes on to other handlers.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    const QQuickWindow* window = target_->window();
    const QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
    if (focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")
                  || focus->inherits("tarnwick::PlainTextEditor")))
        return false;
    emit enterPressed();
    return true;
}

}  // namespace tarnwick
