/*
 * Splits a filter string into descriptions, shown as entries, and masks, kept in a list under the
 * same indexes. A new filter, a newly linked file list and an entry picked by the user all end in
 * ApplyMask, which records the entry as applied only after the list has taken its mask without
 * throwing.
 */
#include "platform/gui/FilterComboBox.h"

namespace {

constexpr char FilterSeparator = '|';
const QString AllFiles = QStringLiteral("*.*");

} // namespace

TFilterComboBox::TFilterComboBox(QWidget* parent) : TWinControl<QComboBox>(parent)
{
    SetFilter(QStringLiteral("All files (*.*)|*.*"));
    connect(this, &QComboBox::activated, this, [this] { CallFromQt([this] { ApplyMask(); }); });
}

void TFilterComboBox::SetFilter(const QString& filter)
{
    if (filter == FFilter)
        return;
    FFilter = filter;
    BuildList();
    // BuildList selects by setCurrentIndex, which does not emit activated, so the mask has to be
    // passed on here.
    ApplyMask();
}

QString TFilterComboBox::Mask() const
{
    const int index = currentIndex();
    return index >= 0 ? FMasks[index] : AllFiles;
}

void TFilterComboBox::SetFileList(TFileListBox* fileList)
{
    FFileList = fileList;
    ApplyMask();
}

void TFilterComboBox::BuildList()
{
    clear();
    FMasks.clear();
    if (!FFilter.isEmpty()) {
        // A description without a mask after it gets an empty mask, which matches nothing.
        const QStringList parts = FFilter.split(QLatin1Char(FilterSeparator));
        // "A|*.a|B|*.b" gives entries 0 and 1 with masks "*.a" and "*.b".
        for (int i = 0; i < parts.size(); i += 2) {
            addItem(parts[i]);
            FMasks << parts.value(i + 1);
        }
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
    FAppliedIndex = -1;
}

void TFilterComboBox::ApplyMask()
{
    if (FFileList) {
        try {
            FFileList->SetMask(Mask());
        } catch (...) {
            setCurrentIndex(FAppliedIndex);
            throw;
        }
    }
    FAppliedIndex = currentIndex();
}
