#pragma once
// A single-line edit box.

#include "platform/gui/Control.h"

#include <QLineEdit>

class TEdit : public TWinControl<QLineEdit>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    // An edit box has the window colour of its own, not its parent's.
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

protected:
    using QLineEdit::setText; // Text
};
