#pragma once
// The file-type box: shows the descriptions of Filter, "description|mask|description|mask...", the first
// chosen at the start; choosing an entry gives its mask to the linked file list, which re-reads.

#include "platform/gui/Control.h"
#include "platform/gui/FileListBox.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class TFilterComboBox : public TWinControl<QComboBox>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString Mask READ Mask)
    Q_PROPERTY(TFileListBox* FileList READ FileList WRITE SetFileList)

public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter);

    // The mask of the chosen entry; "*.*" when there is none.
    QString Mask() const;

    // Linking the file list gives it the chosen mask.
    TFileListBox* FileList() const { return FFileList; }
    void SetFileList(TFileListBox* fileList);

private:
    void BuildList();
    // Gives the chosen mask to the file list; when it cannot re-read, the previous entry is shown again.
    void ApplyMask();

    QString FFilter;
    QStringList FMasks;
    int FAppliedIndex = -1;
    QPointer<TFileListBox> FFileList;
};
