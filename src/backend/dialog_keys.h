// `DialogKeys` in QML: hands a dialog the Return and Enter presses that reach its frame unused,
// for the dialog to take as its default answer. A focused text field or text area keeps Enter
// for itself (a field's own Enter answers through the field), and a focused button or list that
// takes Enter never lets it reach the frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace tarnwick {

class DialogKeys : public QObject {
    Q_OBJECT
    // The item whose unused key presses are watched: the dialog's frame.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
public:
    using QObject::QObject;
    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);

signals:
    void targetChanged();
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> target_;
};

}  // namespace tarnwick
