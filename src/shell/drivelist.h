#pragma once

#include <QComboBox>

#include <functional>

// The drop-down list of drives. It reads the mounted volumes again each time
// it opens, so media plugged in meanwhile show up.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(QWidget *parent = nullptr);

    void setBeforePopup(std::function<void()> beforePopup) { m_beforePopup = std::move(beforePopup); }
    void showPopup() override;

private:
    std::function<void()> m_beforePopup;
};
