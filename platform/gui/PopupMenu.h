#pragma once
// The popup menu that a control shows on a right click (its PopupMenu property).

#include <QMenu>

class TPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}
};
