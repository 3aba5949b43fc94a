#pragma once
// The file list: the plain files of a directory whose names match a mask, sorted as list boxes sort.
// Directories and hidden files (names beginning with a dot) are left out. Each item keeps its name's
// bytes, so a name that does not decode still leads to its file: DirectoryBytes(), a "/" unless that is
// the root, and FileNameBytes(i).

#include "platform/gui/CustomListBox.h"
#include "platform/gui/FileNames.h"

#include <QStringList>

class TFileListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ShowGlyphs READ ShowGlyphs WRITE SetShowGlyphs)

public:
    // Starts at the process's current directory with the mask "*.*".
    explicit TFileListBox(QWidget* parent = nullptr);

    // Without a trailing "/" except for the root. Setting another directory reads it; one that cannot be
    // read raises EDirectoryError and the list stays as it was.
    QString Directory() const { return DecodeFileName(FDirectory, NameCodePage()); }
    void SetDirectory(const QString& directory)
    {
        SetDirectoryBytes(EncodeFileName(directory, NameCodePage()));
    }
    const AnsiString& DirectoryBytes() const { return FDirectory; }
    void SetDirectoryBytes(const AnsiString& directory);

    // Patterns separated by ";"; another mask re-reads the directory. (The description's name: Qt's mask()
    // is the widget's shape.)
    QString Mask() const { return FMask; }
    void SetMask(const QString& mask);

    // Several selected items, extended-selection style: a click selects one, Shift extends, Ctrl toggles.
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool multiSelect);

    // A program picture or a file picture before each name.
    bool ShowGlyphs() const { return FShowGlyphs; }
    void SetShowGlyphs(bool show);

    QStringList Items() const;
    int ItemCount() const { return count(); }
    bool Selected(int index) const { return ItemAtIndex(index).isSelected(); }
    void SetSelected(int index, bool selected);
    int SelCount() const { return static_cast<int>(selectedItems().size()); }
    AnsiString FileNameBytes(int index) const { return ItemBytes(ItemAtIndex(index)); }

    // Re-reads the directory under the current mask; nothing is selected afterwards. (Qt's update()
    // repaints.)
    void ReadAgain();

signals:
    // The directory `gone` no longer existed and the list has moved to its nearest existing parent; it
    // says so once this returns. A directory list that showed `gone` follows, so that the two never show
    // different directories.
    void VanishedDirectoryLeft(const AnsiString& gone);

protected:
    void BeforeInput() override { LeaveVanishedDirectory(); }

private:
    // When the directory shown has gone: reads its nearest existing parent and raises EDirectoryError
    // saying so.
    void LeaveVanishedDirectory();
    enum { ProgramRole = FirstFreeRole };

    // Reads first, so that a directory that cannot be read changes nothing.
    void ReadFiles(const AnsiString& directory, const QString& mask);
    QImage Glyph(bool program) const;

    AnsiString FDirectory;
    QString FMask = QStringLiteral("*.*");
    bool FShowGlyphs = false;
};
