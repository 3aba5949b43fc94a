#include "platform/gui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>

namespace {

// Where a line may break besides spaces: after each path separator, else within a run of this many
// characters, so that a long path wraps inside the box and is read whole.
constexpr QChar BreakHere = u'\u200B'; // zero width space
constexpr int LongestRun = 40;

QString WithLineBreakPlaces(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        if (run == LongestRun) {
            result += BreakHere;
            run = 0;
        }
        result += c;
        if (c.isSpace()) {
            run = 0;
        } else if (c == u'/') {
            result += BreakHere;
            run = 0;
        } else {
            ++run;
        }
    }
    return result;
}

// One line break for each CR, LF, CR LF or LF CR.
QString NormalizeLineBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            result += c;
            continue;
        }
        const QChar other = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text[i + 1] == other)
            ++i;
        result += u'\n';
    }
    return result;
}

struct TAnswer
{
    QMessageBox::StandardButton Button;
    int Id;
};

QList<TAnswer> AnswersOf(unsigned flags)
{
    if ((flags & 0xF) == MB_YESNO)
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    return {{QMessageBox::Ok, IDOK}};
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

TMessageBox::TMessageBox(const QString& text, const QString& caption, Icon icon, QWidget* parent)
    : QMessageBox(icon, caption, WithLineBreakPlaces(NormalizeLineBreaks(text)), QMessageBox::NoButton,
                  parent)
{
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
}

void TMessageBox::keyPressEvent(QKeyEvent* event)
{
    QMessageBox::keyPressEvent(event);
    // The copy holds the text as it reads, without the places where it may break.
    if (event == QKeySequence::Copy) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(clipboard->text().remove(BreakHere));
    }
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent)
{
    TMessageBox box(text, caption, IconOf(flags), parent);
    const QList<TAnswer> answers = AnswersOf(flags);
    for (const TAnswer& answer : answers)
        box.addButton(answer.Button);
    const qsizetype defaultIndex = (flags >> 8) & 0xF;
    box.setDefaultButton(answers.value(defaultIndex, answers.first()).Button);
    box.exec();
    for (const TAnswer& answer : answers)
        if (box.clickedButton() == box.button(answer.Button))
            return answer.Id;
    return IDCANCEL;
}
