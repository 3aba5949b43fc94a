#include "platform/gui/CustomListBox.h"

#include "platform/gui/CrispImages.h"
#include "platform/gui/DrawText.h"
#include "platform/gui/FileNames.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int ItemMargin = 2;   // from the left edge to the picture or name
constexpr int IndentStep = 8;   // per level, half a picture as in the classic directory list
constexpr int GlyphSpacing = 4; // between the picture and the name

// Draws an item the classic way: the whole row in the selection colour when selected, the picture at its
// level, the name, and the dotted focus rectangle around the current item of the focused list.
class TListBoxItemDelegate : public QAbstractItemDelegate
{
public:
    explicit TListBoxItemDelegate(TCustomListBox& list) : QAbstractItemDelegate(&list), FList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
        const QRect row = option.rect;
        if (selected)
            painter->fillRect(row, option.palette.brush(group, QPalette::Highlight));
        // The items stand moved left by the list's shift; the selection fills the row.
        const int left = row.left() - FList.Shift();
        const QImage glyph = Glyph(index);
        if (!glyph.isNull())
            DrawCrispImage(
                *painter,
                QRect(QPoint(left + GlyphLeft(index), row.top() + (row.height() - glyph.height()) / 2),
                      glyph.size()),
                glyph);
        const int nameLeft = left + NameLeft(index);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(nameLeft, row.top(), row.left() + row.width() - nameLeft, row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        if (option.state & QStyle::State_HasFocus)
            DrawFocusRect(*painter, TRect::FromQRect(row));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(NameRight(index, option.fontMetrics), FList.ItemHeight());
    }

    // The whole name where the list cuts it; otherwise the list's own hint.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return false;
        const int right = option.rect.left() - FList.Shift() + NameRight(index, option.fontMetrics);
        if (right <= view->viewport()->width())
            return false;
        QToolTip::showText(event->globalPos(), index.data().toString(), view->viewport(),
                           view->visualRect(index));
        return true;
    }

    static int GlyphLeft(const QModelIndex& index)
    {
        return ItemMargin + index.data(TCustomListBox::LevelRole).toInt() * IndentStep;
    }
    // Where the drawn item ends: past its name, with a margin.
    static int NameRight(const QModelIndex& index, const QFontMetrics& metrics)
    {
        return NameLeft(index) + metrics.horizontalAdvance(index.data().toString()) + ItemMargin;
    }

private:
    static QImage Glyph(const QModelIndex& index)
    {
        return index.data(TCustomListBox::GlyphRole).value<QImage>();
    }
    static int NameLeft(const QModelIndex& index)
    {
        const int glyphWidth = Glyph(index).width();
        return GlyphLeft(index) + (glyphWidth ? glyphWidth + GlyphSpacing : 0);
    }

    const TCustomListBox& FList;
};

} // namespace

TCustomListBox::TCustomListBox(QWidget* parent) : TWinControl<QListWidget>(parent)
{
    setItemDelegate(new TListBoxItemDelegate(*this));
    setUniformItemSizes(true);
    // Classic list boxes clip long names rather than scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FProgramChange)
            CallFromQt([this] { Click(); });
    });
}

void TCustomListBox::SetItemHeight(int height)
{
    if (FItemHeight == height)
        return;
    FItemHeight = height;
    // Uniform rows are measured once; a new height has them measured again.
    doItemsLayout();
    Invalidate();
}

void TCustomListBox::SetNameCodePage(unsigned short codePage)
{
    if (codePage == FNameCodePage)
        return;
    FNameCodePage = codePage;
    for (int i = 0; i < count(); ++i)
        item(i)->setText(DecodeFileName(item(i)->data(NameRole).toByteArray().toStdString(), codePage));
}

QListWidgetItem* TCustomListBox::AddItem(const AnsiString& name, const AnsiString& bytes, const QImage& glyph,
                                         int level)
{
    // Filled before it joins the list, so that the view hears of it once.
    auto* item = new QListWidgetItem(DecodeFileName(name, FNameCodePage));
    item->setData(BytesRole, QByteArray::fromStdString(bytes));
    item->setData(NameRole, QByteArray::fromStdString(name));
    item->setData(GlyphRole, QVariant::fromValue(glyph));
    item->setData(LevelRole, level);
    addItem(item);
    return item;
}

AnsiString TCustomListBox::ItemBytes(const QListWidgetItem& item)
{
    return item.data(BytesRole).toByteArray().toStdString();
}

void TCustomListBox::ScrollIntoView(QListWidgetItem& item)
{
    scrollToItem(&item);
    // Sideways too, so that a deep folder's picture and as much of its name as fit show.
    const QModelIndex index = indexFromItem(&item);
    const int left = TListBoxItemDelegate::GlyphLeft(index) - ItemMargin;
    const int right = TListBoxItemDelegate::NameRight(index, fontMetrics());
    const int width = viewport()->width();
    const int shift = right <= width ? 0 : std::min(left, right - width);
    if (shift == FShift)
        return;
    FShift = shift;
    viewport()->update();
}

QListWidgetItem& TCustomListBox::ItemAtIndex(int index) const
{
    QListWidgetItem* found = item(index);
    if (!found)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *found;
}

bool TCustomListBox::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !CallFromQt([this] { BeforeInput(); }))
        return true;
    return TWinControl<QListWidget>::event(event);
}

bool TCustomListBox::viewportEvent(QEvent* event)
{
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && !CallFromQt([this] { BeforeInput(); }))
        return true;
    const bool handled = QListWidget::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        CallFromQt([this, event] { AfterEvent(event); });
        break;
    default:
        break;
    }
    return handled;
}
