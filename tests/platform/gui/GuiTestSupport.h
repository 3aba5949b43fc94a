#pragma once
// Helpers of the GUI tests: acting on modal windows and printing Qt strings in failures.

#include "platform/gui/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>

// Acts on the next application-modal window once it is shown, from inside its own modal loop.
inline void WhenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(10, qApp, [action] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
        else
            WhenModal(action);
    });
}

// Records what the next message box shows, then answers it with the given button.
struct TShownBox
{
    QString Caption;
    QString Text;
    QString GivenText; // as the program handed it over, before the box made its line breaks Qt's
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> Buttons; // in ascending order of their values
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    Qt::WindowModality Modality = Qt::NonModal;
    Qt::TextFormat Format = Qt::AutoText;
};

inline TShownBox ShownBox(const QMessageBox& box)
{
    TShownBox shown;
    shown.Caption = box.windowTitle();
    shown.Text = box.text();
    if (const auto* own = qobject_cast<const TMessageBox*>(&box))
        shown.GivenText = own->GivenText();
    shown.Icon = box.icon();
    for (QAbstractButton* button : box.buttons())
        shown.Buttons.append(box.standardButton(button));
    std::sort(shown.Buttons.begin(), shown.Buttons.end());
    shown.Default = box.standardButton(box.defaultButton());
    shown.Modality = box.windowModality();
    shown.Format = box.textFormat();
    return shown;
}

inline void AnswerNextBox(TShownBox& shown, QMessageBox::StandardButton answer)
{
    WhenModal([&shown, answer](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            widget->close();
            return;
        }
        shown = ShownBox(*box);
        QAbstractButton* button = box->button(answer);
        if (button)
            button->click();
        else
            box->close();
    });
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(", ").toStdString() << '}';
}
