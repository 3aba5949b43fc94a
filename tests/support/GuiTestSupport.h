#pragma once
// Helpers of the GUI tests: acting on modal windows, answering message boxes and printing Qt strings in
// failures.

#include "platform/gui/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <deque>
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

// What a message box showed.
struct TShownBox
{
    QString Caption;
    QString Text;      // exactly as the program gave it
    QString ShownText; // as the box shows it: each line break one LF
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
    if (const auto* ours = qobject_cast<const TMessageBox*>(&box))
        shown.ShownText = ours->ShownText();
    shown.Icon = box.icon();
    for (QAbstractButton* button : box.buttons())
        shown.Buttons.append(box.standardButton(button));
    std::sort(shown.Buttons.begin(), shown.Buttons.end());
    shown.Default = box.standardButton(box.defaultButton());
    shown.Modality = box.windowModality();
    shown.Format = box.textFormat();
    return shown;
}

// While alive, answers every message box shown and records it in Shown: a box with one button with that
// button, a box with a choice with the next of the given answers (NoButton closes the box), No once they
// run out.
class TMessageBoxes
{
public:
    explicit TMessageBoxes(std::deque<QMessageBox::StandardButton> answers = {})
        : FAnswers(std::move(answers))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerShownBox(); });
        FTimer.start(10);
    }

    QList<TShownBox> Shown;
    // Runs once a box is recorded, before it is answered: the user taking time to read it, say.
    std::function<void(const TShownBox&)> BeforeAnswer;
    // The boxes that asked Yes or No, and the others.
    QList<TShownBox> Questions() const { return Where(true); }
    QList<TShownBox> Messages() const { return Where(false); }

private:
    static bool IsQuestion(const TShownBox& box) { return box.Buttons.contains(QMessageBox::Yes); }

    QList<TShownBox> Where(bool questions) const
    {
        QList<TShownBox> result;
        for (const TShownBox& box : Shown)
            if (IsQuestion(box) == questions)
                result << box;
        return result;
    }

    void AnswerShownBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Shown << ShownBox(*box);
        QMessageBox::StandardButton answer = Shown.last().Buttons.value(0);
        if (Shown.last().Buttons.size() > 1) {
            answer = FAnswers.empty() ? QMessageBox::No : FAnswers.front();
            if (!FAnswers.empty())
                FAnswers.pop_front();
        }
        if (BeforeAnswer)
            BeforeAnswer(Shown.last());
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->close();
    }

    std::deque<QMessageBox::StandardButton> FAnswers;
    QTimer FTimer;
};

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(", ").toStdString() << '}';
}
