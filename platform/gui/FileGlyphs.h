#pragma once
// The small pictures of the file-system controls, 16 × 16, drawn pixel by pixel in the classic colours.

#include <QImage>

const QImage& DriveGlyph();
const QImage& OpenFolderGlyph();
const QImage& ClosedFolderGlyph();
const QImage& ProgramGlyph();
const QImage& FileGlyph();
