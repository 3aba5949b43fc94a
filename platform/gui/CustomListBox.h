#pragma once
// The base of the directory and file list boxes: each item a small picture and a name, indented by its
// level, in rows of ItemHeight pixels; an item the list cuts shows its whole name as a tooltip. OnClick is
// raised whenever the user changes the selection, by mouse or keyboard, never when the program fills the list
// or selects an item itself.

#include "platform/gui/Control.h"

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

#include <QListWidget>
#include <QScopedValueRollback>

// An item index outside the list.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

class TCustomListBox : public TWinControl<QListWidget>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TNotifyEvent OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    explicit TCustomListBox(QWidget* parent = nullptr);

    using TControl::OnDblClick;
    using TControl::SetOnDblClick;

    int ItemHeight() const { return FItemHeight; }
    // How far the items stand moved left (ScrollIntoView).
    int Shift() const { return FShift; }
    void SetItemHeight(int height);

    // The ANSI code page of the pair in use, in which a name that is not UTF-8 reads (DecodeFileName);
    // UTF-8 alone until the program sets it. The names listed read anew in it.
    unsigned short NameCodePage() const { return FNameCodePage; }
    void SetNameCodePage(unsigned short codePage);

    // What an item holds beside its text.
    enum TItemRole { GlyphRole = Qt::UserRole, LevelRole, BytesRole, NameRole, FirstFreeRole };

protected:
    // Adds an item that shows `name` as it reads in NameCodePage() and keeps `bytes` (the name or path
    // exactly as the system gives it).
    QListWidgetItem* AddItem(const AnsiString& name, const AnsiString& bytes, const QImage& glyph,
                             int level = 0);
    static AnsiString ItemBytes(const QListWidgetItem& item);
    // Scrolls the item into view, and moves every item sideways as far as its level indents it past the
    // list's width (the list has no horizontal scroll bar).
    void ScrollIntoView(QListWidgetItem& item);
    // The item at an index, or EListError. (Qt's itemAt() takes a point.)
    QListWidgetItem& ItemAtIndex(int index) const;

    // Holds back OnClick while the program changes the items or the selection.
    [[nodiscard]] QScopedValueRollback<bool> ProgramChange()
    {
        return QScopedValueRollback<bool>(FProgramChange, true);
    }

    // Called before the list acts on a mouse press or a key; what it raises is shown, and the press or
    // key is dropped.
    virtual void BeforeInput() {}

    bool event(QEvent* event) override;
    // The items lie on the viewport, which receives the mouse.
    bool viewportEvent(QEvent* event) override;

private:
    int FItemHeight = 16;
    int FShift = 0;
    unsigned short FNameCodePage = Utf8CodePage;
    bool FProgramChange = false;
};
