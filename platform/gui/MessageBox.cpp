#include "platform/gui/MessageBox.h"

#include "platform/gui/CrispImages.h"
#include "platform/gui/DrawText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <memory>

namespace {

// The widest a line of the text grows before it wraps, and the most of the screen it takes.
constexpr int LongestLine = 400;
constexpr qreal ScreenShare = 0.8;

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

// The box's text, laid out by the text engine: the breaks of a long line come from the line-breaking rules
// (after a "/" before a letter, at spaces), else between graphemes, never from characters put into the
// text. It reads like a label and can be selected with the mouse; Ctrl+C without a selection goes on to the
// box.
class TMessageText : public QTextEdit
{
public:
    TMessageText(const QString& shown, QWidget* parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        viewport()->setAutoFillBackground(false);
        setForegroundRole(QPalette::WindowText);
        document()->setDocumentMargin(0);
        setPlainText(shown);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qCeil(Measured(width).height()); }
    // As wide as the longest line, up to LongestLine: the box sizes itself by this.
    QSize minimumSizeHint() const override
    {
        int widest = LongestLine;
        if (const QScreen* shown = screen())
            widest = std::min(widest, int(shown->availableGeometry().width() * ScreenShare));
        const int width = std::min(qCeil(Measured(-1).width()), widest);
        return {width, heightForWidth(width)};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    // The text's size laid out `width` wide, or unwrapped for -1.
    QSizeF Measured(int width) const
    {
        const std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(width);
        return measured->size();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event == QKeySequence::Copy && !textCursor().hasSelection()) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

TMessageBox::TMessageBox(const QString& text, const QString& caption, Icon icon, QWidget* parent)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent),
      FText(new TMessageText(NormalizeLineBreaks(text), this))
{
    ShowCrispIcon();
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    setAccessibleDescription(text);
    // Qt's label keeps the text (text()) and makes way for the text engine's layout of it.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label) {
        delete layout()->replaceWidget(label, FText);
        label->hide();
    }
}

void TMessageBox::ShowCrispIcon()
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_icon_label"));
    const QStyle::StandardPixmap standard = icon() == Critical  ? QStyle::SP_MessageBoxCritical
                                            : icon() == Warning ? QStyle::SP_MessageBoxWarning
                                                                : QStyle::SP_MessageBoxInformation;
    if (!label || icon() == NoIcon)
        return;
    // The style's picture at its own size, shown in whole device pixels rather than smoothed to the scale.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QImage picture = style()->standardIcon(standard, nullptr, this).pixmap(size, 1.0).toImage();
    label->setPixmap(CrispIcon(picture).pixmap(QSize(size, size), devicePixelRatioF()));
}

void TMessageBox::showEvent(QShowEvent* event)
{
    // The screen, and so its scale, is known now.
    ShowCrispIcon();
    QMessageBox::showEvent(event);
}

QString TMessageBox::ShownText() const
{
    return FText->toPlainText();
}

QString TMessageBox::CopyText() const
{
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttonLine;
    if (const auto* box = findChild<QDialogButtonBox*>()) {
        // In the order shown: that of the box's layout.
        for (int i = 0; i < box->layout()->count(); ++i)
            if (auto* button = qobject_cast<QAbstractButton*>(box->layout()->itemAt(i)->widget()))
                buttonLine += WithoutPrefix(button->text()) + QStringLiteral("   ");
    }
    return rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule + buttonLine + u'\n' + rule;
}

void TMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(CopyText());
        return;
    }
    QMessageBox::keyPressEvent(event);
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
