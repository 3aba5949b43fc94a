// The labels: every label style, a custom, a disabled and an offset label, the three colours of a
// link, and the five hand cursors enlarged.
#include "gallery/Gallery.h"

#include "controls/ZQVCursors.h"
#include "controls/ZQVUrl.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int Margin = 8;

// A window in the face colour, as the program's are; a link opens only inside a form.
class TPanel : public TForm
{
public:
    TPanel(int width, int height)
    {
        resize(width, height);
        setAutoFillBackground(true);
        SetColor(clBtnFace);
    }
};

// The product name's look in the About window: "Times New Roman" bold, navy, 25 pixels high.
TZQVLabel& AddProductLabel(QWidget& panel, const QString& caption, int index)
{
    constexpr int width = 260, height = 38;
    auto* label = new TZQVLabel(&panel);
    label->SetAutoSize(false);
    label->SetBounds(Margin + index % 2 * (width + Margin), Margin + index / 2 * (height + Margin), width,
                     height);
    label->SetParentFont(false);
    label->Font()->SetName(QStringLiteral("Times New Roman"));
    label->Font()->SetHeight(-25);
    label->Font()->SetStyle(fsBold);
    label->Font()->SetColor(clNavy);
    label->SetCaption(caption);
    return *label;
}

void RenderStyles(const QDir& out)
{
    const QMetaEnum styles = QMetaEnum::fromType<TLabelStyle>();
    TPanel panel(2 * 268 + Margin, 7 * 46 + Margin);
    int index = 0;
    for (; index < styles.keyCount(); ++index)
        AddProductLabel(panel, QString::fromLatin1(styles.key(index)), index)
            .SetLabelStyle(TLabelStyle(styles.value(index)));

    TZQVLabel& custom = AddProductLabel(panel, QStringLiteral("custom"), index++);
    custom.SetHighlightColor(clYellow);
    custom.SetHighlightDirection(drUp);
    custom.SetHighlightDepth(2);
    custom.SetShadowColor(clMaroon);
    custom.SetShadowDirection(drRight);
    custom.SetShadowDepth(1);
    custom.SetShadowSize(3);

    TZQVLabel& disabled = AddProductLabel(panel, QStringLiteral("disabled"), index++);
    disabled.SetLabelStyle(lsRaisedShadow);
    disabled.SetEnabled(false);

    // The text moves, the (white) background stays.
    TZQVLabel& offset = AddProductLabel(panel, QStringLiteral("offset 20, 6"), index++);
    offset.SetLabelStyle(lsRaisedShadow);
    offset.SetColor(clWhite);
    offset.SetOffsetX(20);
    offset.SetOffsetY(6);

    TZQVLabel& centred = AddProductLabel(panel, QStringLiteral("tlCenter, taCenter"), index++);
    centred.SetLabelStyle(lsShadow);
    centred.SetColor(clWhite);
    centred.SetLayout(tlCenter);
    centred.SetAlignment(taCenter);
    SavePicture(panel.grab(), out, QStringLiteral("label-styles"), 2);
}

// Takes the targets the links hand to the shell, so that making a link visited opens nothing.
class TShellSink : public QObject
{
    Q_OBJECT

public:
    explicit TShellSink(const QString& scheme) : FScheme(scheme)
    {
        QDesktopServices::setUrlHandler(FScheme, this, "Open");
    }
    ~TShellSink() override { QDesktopServices::unsetUrlHandler(FScheme); }

public slots:
    void Open(const QUrl&) {}

private:
    QString FScheme;
};

void SendMouse(QWidget& widget, QEvent::Type type)
{
    const QPointF inside(2, 2);
    QMouseEvent event(type, inside, widget.mapToGlobal(inside), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void RenderLinks(const QDir& out)
{
    const TShellSink sink(QStringLiteral("https"));
    TPanel panel(240, 3 * 18 + 2 * Margin - 5);
    const char* states[] = {"unvisited", "activated", "visited"};
    TZQVUrlLabel* links[3];
    for (int i = 0; i < 3; ++i) {
        links[i] = new TZQVUrlLabel(&panel);
        links[i]->SetURL(QStringLiteral("https://example.org/"));
        links[i]->SetCaption(QStringLiteral("https://example.org/ (%1)").arg(QLatin1String(states[i])));
        links[i]->move(Margin, Margin + i * 18);
    }
    SendMouse(*links[1], QEvent::MouseButtonPress); // held down
    SendMouse(*links[2], QEvent::MouseButtonPress);
    SendMouse(*links[2], QEvent::MouseButtonRelease);
    SavePicture(panel.grab(), out, QStringLiteral("label-links"), 3);
}

// Each cursor over a grey that lets its black, white and transparent parts show, its hotspot in red.
void RenderCursors(const QDir& out)
{
    RegisterZQVCursors();
    constexpr int side = 32, count = crZQVDragHand - crZQVHandPoint + 1;
    QPixmap sheet(count * (side + 4) + 4, side + 8);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        const QCursor cursor = Screen().Cursor(crZQVHandPoint + i);
        const QImage bitmap = cursor.bitmap().toImage();
        const QImage mask = cursor.mask().toImage();
        const QPoint origin(4 + i * (side + 4), 4);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                if (mask.pixelColor(x, y) == Qt::black)
                    painter.fillRect(QRect(origin + QPoint(x, y), QSize(1, 1)), bitmap.pixelColor(x, y));
        painter.fillRect(QRect(origin + cursor.hotSpot(), QSize(1, 1)), Qt::red);
    }
    painter.end();
    SavePicture(sheet, out, QStringLiteral("label-cursors"), 8);
}

} // namespace

void RenderLabelGallery(const QDir& out)
{
    RenderStyles(out);
    RenderLinks(out);
    RenderCursors(out);
}

#include "LabelGallery.moc"
