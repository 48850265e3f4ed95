#pragma once

#include <QWidget>

// The "about" window: the application's icon, name, version and build, and what it does.
class PromotionWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit PromotionWindow(QWidget *parent = nullptr);
};
