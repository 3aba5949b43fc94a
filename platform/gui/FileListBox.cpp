/*
 * Shows a directory's files by way of ReadFiles, which directory, mask and refresh requests all
 * end in and which replaces directory, mask and items together. Before a new mask or a refresh,
 * LeaveVanishedDirectory checks that the directory still exists; if not, it moves the list,
 * signals and throws, so the request itself is not carried out.
 */
#include "platform/gui/FileListBox.h"

#include "platform/gui/FileGlyphs.h"

#include "platform/runtime/FileSystem.h"

TFileListBox::TFileListBox(QWidget* parent) : TCustomListBox(parent)
{
    // Set before reading, so that the list has a directory for ReadAgain even when this read
    // fails.
    FDirectory = CurrentDirectory();
    try {
        ReadFiles(FDirectory, FMask);
    } catch (const EDirectoryError&) {
        // No one to tell yet: the list starts empty, and the next directory or ReadAgain reads again.
    }
}

void TFileListBox::SetDirectoryBytes(const AnsiString& directory)
{
    const AnsiString normal = NormalizeDirectory(directory);
    if (normal != FDirectory)
        ReadFiles(normal, FMask);
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == FMask)
        return;
    // If the directory has gone this throws, and the old mask stays in force.
    LeaveVanishedDirectory();
    ReadFiles(FDirectory, mask);
}

void TFileListBox::SetMultiSelect(bool multiSelect)
{
    if (multiSelect == MultiSelect())
        return;
    const auto change = ProgramChange();
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TFileListBox::SetShowGlyphs(bool show)
{
    if (show == FShowGlyphs)
        return;
    FShowGlyphs = show;
    // The program flag stored with each item picks its picture, so the directory is not read again
    // and the selection stays.
    for (int i = 0; i < count(); ++i)
        item(i)->setData(GlyphRole, QVariant::fromValue(Glyph(item(i)->data(ProgramRole).toBool())));
    doItemsLayout();
}

QStringList TFileListBox::Items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << item(i)->text();
    return texts;
}

void TFileListBox::SetSelected(int index, bool selected)
{
    const auto change = ProgramChange();
    ItemAtIndex(index).setSelected(selected);
}

void TFileListBox::ReadAgain()
{
    LeaveVanishedDirectory();
    ReadFiles(FDirectory, FMask);
}

void TFileListBox::LeaveVanishedDirectory()
{
    const AnsiString existing = NearestExistingDirectory(FDirectory);
    if (existing == FDirectory)
        return;
    // Copied first, since ReadFiles overwrites FDirectory. The signal goes out before the throw so
    // that a linked directory list has followed by the time the caller sees the error.
    const AnsiString gone = FDirectory;
    ReadFiles(existing, FMask);
    emit VanishedDirectoryLeft(gone);
    throw VanishedDirectoryError(gone, existing);
}

void TFileListBox::ReadFiles(const AnsiString& directory, const QString& mask)
{
    const std::vector<TFileEntry> listing = ReadDirectory(directory, TEntryKind::Files);
    // Names are matched as bytes, so the mask is encoded too.
    const TFileMask matcher(EncodeFileName(mask));
    const auto change = ProgramChange();
    FDirectory = directory;
    FMask = mask;
    clear();
    for (const TFileEntry& file : listing) {
        if (file.Hidden || !matcher.Matches(file.Name))
            continue;
        AddItem(file.Name, file.Name, Glyph(file.Program))->setData(ProgramRole, file.Program);
    }
}

QImage TFileListBox::Glyph(bool program) const
{
    if (!FShowGlyphs)
        return QImage();
    return program ? ProgramGlyph() : FileGlyph();
}
