#pragma once
// A picture, read from a file or resource path (":/icons/zqvbrantel.ico"), drawn at the top-left corner,
// centred, or stretched over the control.

#include "platform/gui/Control.h"
#include "platform/runtime/Exceptions.h"

#include <QImage>

// A picture that cannot be read.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

class TImage : public TWinControl<QWidget>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TImage(QWidget* parent = nullptr);

    QString Picture() const { return FPicture; }
    // Of a file with several images (an icon) the largest is shown; a path that gives no picture raises
    // EInvalidGraphic. An empty path clears the picture.
    void SetPicture(const QString& path);

    bool Center() const { return FCenter; }
    void SetCenter(bool center);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FPicture;
    QImage FGraphic;
    bool FCenter = false;
    bool FStretch = false;
};
