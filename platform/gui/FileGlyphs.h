#pragma once
// The small pictures of the file-system controls, 16 × 16 in the classic colours: PNG files drawn by
// tools/draw_resources.py, embedded as resources under ":/glyphs/".

#include <QImage>

const QImage& DriveGlyph();
const QImage& OpenFolderGlyph();
const QImage& ClosedFolderGlyph();
const QImage& ProgramGlyph();
const QImage& FileGlyph();
