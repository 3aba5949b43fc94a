#include "platform/gui/CursorResource.h"

#include <QBitmap>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Far above any real cursor file: a path that names some large file is refused before it is read.
constexpr qint64 MaxCursorFileSize = 64 * 1024;
constexpr int MaxCursorSide = 256;

constexpr quint16 CursorFileType = 2;
constexpr quint32 BitmapInfoHeaderSize = 40;
constexpr quint32 UncompressedBitmap = 0; // BI_RGB

bool IsDark(const quint8 (&blueGreenRed)[4])
{
    return qGray(blueGreenRed[2], blueGreenRed[1], blueGreenRed[0]) < 128;
}

// Turns the XOR picture and AND mask of a one-bit image into Qt's terms: Qt draws bitmap 1 as black
// and mask 0 as transparent. Windows shows AND 1 with a dark XOR colour as the screen itself, and AND 1
// with a light one as the inverted screen, which Qt cannot show everywhere, so that shows black.
QCursor ToCursor(const QByteArray& xorBits, const QByteArray& andBits, QSize size, int stride,
                 const quint8 (&palette)[2][4], QPoint hotSpot)
{
    const bool darkZero = IsDark(palette[0]);
    const bool darkOne = IsDark(palette[1]);
    const int rowBytes = (size.width() + 7) / 8;
    QByteArray bitmap(rowBytes * size.height(), '\0');
    QByteArray mask(rowBytes * size.height(), '\0');
    for (int y = 0; y < size.height(); ++y) {
        // Device-independent bitmaps store the bottom row first.
        const int source = (size.height() - 1 - y) * stride;
        for (int i = 0; i < rowBytes; ++i) {
            const auto xorByte = static_cast<uchar>(xorBits[source + i]);
            const auto andByte = static_cast<uchar>(andBits[source + i]);
            // A bit per pixel whose XOR colour is dark; only AND 1 over a dark colour is transparent.
            const auto dark = static_cast<uchar>((darkZero ? ~xorByte : 0) | (darkOne ? xorByte : 0));
            bitmap[y * rowBytes + i] = static_cast<char>(andByte ^ dark);
            mask[y * rowBytes + i] = static_cast<char>(~(andByte & dark));
        }
    }
    const auto bits = [](const QByteArray& array) {
        return reinterpret_cast<const uchar*>(array.constData());
    };
    return QCursor(QBitmap::fromData(size, bits(bitmap), QImage::Format_Mono),
                   QBitmap::fromData(size, bits(mask), QImage::Format_Mono), hotSpot.x(), hotSpot.y());
}

// Reads the first image of a cursor file: the directory, its first entry, then the image it points to
// (bitmap header, two-colour palette, XOR bits, AND bits). Anything but an uncompressed one-bit image
// that lies wholly inside the data gives the default cursor.
QCursor ParseCursorFile(const QByteArray& data)
{
    QDataStream in(data);
    in.setByteOrder(QDataStream::LittleEndian);

    quint16 reserved = 0, type = 0, count = 0, hotX = 0, hotY = 0;
    quint32 imageOffset = 0;
    in >> reserved >> type >> count;
    in.skipRawData(4); // the entry's width, height and colour count: the bitmap header says them again
    in >> hotX >> hotY;
    in.skipRawData(4); // the image's size: its header fixes that too
    in >> imageOffset;
    if (in.status() != QDataStream::Ok || reserved != 0 || type != CursorFileType || count == 0 ||
        imageOffset > quint32(data.size()))
        return QCursor();

    in.device()->seek(imageOffset);
    quint32 headerSize = 0, compression = 0, coloursUsed = 0;
    qint32 width = 0, doubleHeight = 0;
    quint16 planes = 0, bitCount = 0;
    in >> headerSize >> width >> doubleHeight >> planes >> bitCount >> compression;
    in.skipRawData(12); // image size and resolution
    in >> coloursUsed;
    // The height counts the XOR picture and the AND mask stacked.
    const qint32 height = doubleHeight / 2;
    if (in.status() != QDataStream::Ok || headerSize < BitmapInfoHeaderSize ||
        qint64(imageOffset) + headerSize > data.size() || planes != 1 || bitCount != 1 ||
        compression != UncompressedBitmap || (coloursUsed != 0 && coloursUsed != 2) || width < 1 ||
        width > MaxCursorSide || doubleHeight % 2 != 0 || height < 1 || height > MaxCursorSide ||
        hotX >= width || hotY >= height)
        return QCursor();

    // The palette follows the header, whatever the header's version.
    in.device()->seek(qint64(imageOffset) + headerSize);
    quint8 palette[2][4] = {};
    for (auto& entry : palette)
        in >> entry[0] >> entry[1] >> entry[2] >> entry[3];
    const int stride = (width + 31) / 32 * 4;
    QByteArray xorBits(stride * height, '\0');
    QByteArray andBits(stride * height, '\0');
    if (in.readRawData(xorBits.data(), xorBits.size()) != xorBits.size() ||
        in.readRawData(andBits.data(), andBits.size()) != andBits.size() || in.status() != QDataStream::Ok)
        return QCursor();
    return ToCursor(xorBits, andBits, QSize(width, height), stride, palette, QPoint(hotX, hotY));
}

} // namespace

int DesktopCursorScale()
{
    // The size at which a desktop's own cursors look as the classic ones do at 32 pixels.
    constexpr double UsualCursorSize = 24;
    bool given = false;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &given);
    double scale = 1;
    if (given && size > 0)
        scale = size / UsualCursorSize;
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        scale = screen->devicePixelRatio();
    return std::max(1, int(std::lround(scale)));
}

QCursor EnlargedCursor(const QCursor& cursor, int times)
{
    if (times <= 1 || cursor.shape() != Qt::BitmapCursor)
        return cursor;
    const auto enlarged = [times](const QBitmap& bitmap) {
        return QBitmap::fromImage(
            bitmap.toImage().scaled(bitmap.size() * times, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    };
    const QPoint hotSpot = cursor.hotSpot() * times;
    return QCursor(enlarged(cursor.bitmap()), enlarged(cursor.mask()), hotSpot.x(), hotSpot.y());
}

QCursor LoadCursorResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCursorFileSize)
        return QCursor();
    return ParseCursorFile(file.readAll());
}
